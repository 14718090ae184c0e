// The INI file a driver's suite runs the module with.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using IniDefaults = std::vector<std::pair<std::string, std::string>>;

// The module's [Scan] section for `driver` (pages as TIFF into `scansDir`, the
// log into `logFile`), then [`sectionName`]: `section` as the test wrote it
// (lines ending in CR LF) and a default for each key it leaves out.
std::string DriverIniText(const std::string& driver, const std::string& scannerType, const std::string& scansDir,
                          const std::string& logFile, const std::string& sectionName, const std::string& section,
                          const IniDefaults& defaults);

}  // namespace testsupport
