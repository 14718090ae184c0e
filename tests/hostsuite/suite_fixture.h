// A fresh host suite for each test, and the checks that nothing it made outlives
// the calls that released it.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "host_control.h"
#include "host_reading.h"
#include "temp_files.h"

namespace hostsuite_test {

class HostSuiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        HST_Reset();
        testsupport::ApplyHostReading();
        blocks_ = HST_LiveBlocks();
        ASSERT_TRUE(dir_.Ok());
    }
    void TearDown() override {
        EXPECT_EQ(HST_LiveImagingObjects(), 0);
        EXPECT_EQ(HST_OpenFiles(), 0);
        EXPECT_EQ(HST_LiveBlocks(), blocks_);
        EXPECT_EQ(HST_BadFrees(), 0);
        EXPECT_EQ(HST_BadCloses(), 0);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dir_.File(name);
        EXPECT_TRUE(testsupport::WriteTextFile(path, bytes)) << path;
        return path;
    }

    testsupport::TempDir dir_;
    long blocks_ = 0;
};

}  // namespace hostsuite_test
