// Unit suites link the module's sources and resources into the executable,
// so strings and templates load from its own instance.
#include <gtest/gtest.h>
#include <windows.h>

#include "support/messages.h"
#include "support/module_instance.h"

namespace {
class ModuleEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        SetModuleInstance(GetModuleHandleA(nullptr));
        SetMessageContext(GetModuleHandleA(nullptr), nullptr, nullptr);
    }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new ModuleEnvironment);
}  // namespace
