#include "driver_ini.h"

namespace testsupport {

std::string DriverIniText(const std::string& driver, const std::string& scannerType, const std::string& scansDir,
                          const std::string& logFile, const std::string& sectionName, const std::string& section,
                          const IniDefaults& defaults) {
    std::string text = "[Scan]\r\nScanDriver=" + driver + "\r\nScannerType=" + scannerType +
                       "\r\nDialogTemplate=1\r\nImageIgnore=ON\r\n"
                       "BilevelFormat=1001\r\nBilevelSaveExt=TIF\r\nGrayscaleFormat=1002\r\nGrayscaleSaveExt=TIF\r\n"
                       "Review=OFF\r\nSavePath=" + scansDir + "\\\r\nFileName=SCAN0000\r\nAutoName=ON\r\n"
                       "FileTemplate=SCAN####\r\nLogFile=" + logFile + "\r\nLogTypes=EWI\r\n[" + sectionName +
                       "]\r\n" + section;
    // The profile reader takes a key's first line: a default goes in only where
    // the test's own lines leave its key out.
    for (const auto& d : defaults) {
        std::string line = d.first + "=";
        if (section.compare(0, line.size(), line) != 0 && section.find("\n" + line) == std::string::npos)
            text += line + d.second + "\r\n";
    }
    return text;
}

}  // namespace testsupport
