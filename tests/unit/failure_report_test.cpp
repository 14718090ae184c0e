// The reporter of the dialogs layer: what the user is told of a reason returned
// from below, in which box, what the log gets, and LastError.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_answerer.h"
#include "dialogs/failure_report.h"
#include "service/service_state.h"
#include "support/log.h"
#include "support/string_ids.h"
#include "temp_files.h"

using testsupport::BoxIcon;
using testsupport::DialogAnswerer;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::TestWindow;

namespace {

class Reporter : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageContext(nullptr, owner_.Handle(), StringId(IDS_MESSAGE_CAPTION));
        ConfigureLog(log_.c_str(), "E", 0);
    }
    void TearDown() override { ConfigureLog("", "", 0); }
    // The messages of the log's lines, without their heads.
    std::vector<std::string> LogMessages() {
        std::vector<std::string> messages;
        std::string text;
        if (!ReadWholeFile(log_, &text)) return messages;
        for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
            std::string line = text.substr(at, end - at);
            size_t mark = line.find(" E ");
            messages.push_back(mark == std::string::npos ? line : line.substr(mark + 3));
        }
        return messages;
    }
    TestWindow owner_{"Host"};
    TempDir dir_;
    std::string log_ = dir_.File("scan.log");
};

// What the layers below used to show themselves, now told here from their reasons.
TEST_F(Reporter, EachReasonIsOneErrorBoxWithItsText) {
    const std::string path = "C:\\SCANS\\PAGE.MIL";
    struct Case {
        FailureCode code;
        unsigned text;
        const char* detail;
        std::string told;
        bool logged = false;
    } const cases[] = {
        {FailureCode::CannotOpen, IDS_CANNOT_OPEN_OUTPUT, nullptr, "File " + path + " cannot be opened for output."},
        {FailureCode::CannotSeek, IDS_SEEK_FAILED, nullptr, "Failed to seek within file " + path + "."},
        {FailureCode::CannotWrite, IDS_CALS_HEADER, nullptr, "Could not write file header."},
        {FailureCode::CannotWrite, IDS_RASTER_DATA_FAILED, nullptr, "Could not write raster data."},
        {FailureCode::CannotRead, IDS_READ_FAILED_NAMED, nullptr, "Failed reading file " + path + "."},
        {FailureCode::Refused, IDS_INVALID_FORMAT, nullptr, "Invalid Raster Format."},
        {FailureCode::NoTempName, IDS_NO_TEMP_NAME, nullptr, "Could not get temporary filename."},
        {FailureCode::KeptAside, IDS_PAGE_KEPT_ASIDE, "C:\\SCANS\\A1B2.TMP",
         "Page " + path + " could not be put back after deskewing; it lies in C:\\SCANS\\A1B2.TMP."},
        {FailureCode::Refused, IDS_TEMPLATE_LENGTH, "SCAN####",
         "Length of filename (" + path + ") does not match template (SCAN####)"},
        {FailureCode::NotLoaded, IDS_COULD_NOT_LOAD_MODULE, nullptr, "Could not load custom module " + path + "."},
        {FailureCode::NotStarted, IDS_COULD_NOT_EXECUTE, nullptr, "Could not execute command:\n   " + path + ".",
         true},
        {FailureCode::SettingReset, IDS_ROTATION_INCORRECT, nullptr,
         "RasterRotation setting in INI file incorrect.  Setting to default."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        DeleteFileA(log_.c_str());
        DialogAnswerer boxes;
        boxes.ExpectBox("Mivora Scan", c.told, IDOK);
        ReportFailure(MakeFailure(c.code, c.text, path.c_str(), c.detail));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Pending(), 0u);
        EXPECT_EQ(boxes.Record(0).Shape(), BoxShape(owner_.Handle(), BoxIcon::Hand, MB_TASKMODAL | MB_ICONHAND | MB_OK));
        // Only a program that did not start is written to the log as well.
        EXPECT_EQ(LogMessages(), c.logged ? std::vector<std::string>{c.told} : std::vector<std::string>{});
    }
}

TEST_F(Reporter, AReasonWithoutTextShowsNothingAndStillSetsLastError) {
    DialogAnswerer boxes;  // any box fails the test
    SetLastErrorCode(kErrorNaming);
    for (FailureCode code : {FailureCode::None, FailureCode::Declined, FailureCode::Untold}) {
        ReportFailure(MakeFailure(code), kErrorSave);
        EXPECT_EQ(LastError(), kErrorSave);
        SetLastErrorCode(kErrorNaming);
    }
    ReportFailure(MakeFailure(FailureCode::Untold));
    EXPECT_EQ(LastError(), kErrorNaming);  // left as it was
    EXPECT_TRUE(LogMessages().empty());
}

TEST_F(Reporter, LastErrorIsSetByNameWithTheBox) {
    SetLastErrorCode(kErrorNaming);
    DialogAnswerer boxes;
    boxes.ExpectBox("Mivora Scan", "Could not write raster data.", IDOK);
    ReportFailure(MakeFailure(FailureCode::CannotWrite, IDS_RASTER_DATA_FAILED), kErrorSave);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(LastError(), kErrorSave);
}

TEST_F(Reporter, AListIsToldInItsOrder) {
    FailureList list;
    ASSERT_TRUE(list.Add(MakeFailure(FailureCode::Refused, IDS_INVALID_FORMAT)));
    ASSERT_TRUE(list.Add(MakeFailure(FailureCode::Untold)));
    ASSERT_TRUE(list.Add(MakeFailure(FailureCode::NoTempName, IDS_NO_TEMP_NAME)));
    ASSERT_TRUE(list.Add(MakeFailure(FailureCode::Refused, IDS_INVALID_FORMAT)));
    EXPECT_FALSE(list.Add(MakeFailure(FailureCode::Untold)));  // full: kept out, not overwritten
    EXPECT_EQ(list.count, FailureList::kMost);
    DialogAnswerer boxes;
    boxes.ExpectBox("Mivora Scan", "Invalid Raster Format.", IDOK);
    boxes.ExpectBox("Mivora Scan", "Could not get temporary filename.", IDOK);
    boxes.ExpectBox("Mivora Scan", "Invalid Raster Format.", IDOK);
    ReportFailures(list);
    EXPECT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Pending(), 0u);
}

// The reason is cut to its fields, which still hold more than a box shows.
TEST_F(Reporter, ALongPathIsToldAsFarAsABoxShows) {
    std::string path = "C:\\" + std::string(400, 'p');
    Failure why = MakeFailure(FailureCode::CannotOpen, IDS_CANNOT_OPEN_OUTPUT, path.c_str(), path.c_str());
    EXPECT_EQ(std::string(why.path), path.substr(0, kPathBytes - 1));
    EXPECT_EQ(std::string(why.detail), path.substr(0, kPathBytes - 1));
    DialogAnswerer boxes;
    boxes.ExpectBox("Mivora Scan", ("File " + path + " cannot be opened for output.").substr(0, 255), IDOK);
    ReportFailure(why);
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST(Failure, TakesTheSystemErrorWhereItIsFound) {
    SetLastError(ERROR_DISK_FULL);
    Failure why = MakeFailure(FailureCode::CannotWrite, IDS_RASTER_DATA_FAILED);
    EXPECT_EQ(why.systemError, static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_TRUE(why);
    EXPECT_FALSE(Failure());
    Failure none = MakeFailure(FailureCode::Untold, 0, nullptr, nullptr);
    EXPECT_STREQ(none.path, "");
    EXPECT_EQ(none.text, 0u);
}

// A batch keeps the failure of its page for the box that stops the run; without
// one, or for anything after it, the box comes at once.
TEST_F(Reporter, APageFailureIsKeptForTheBatchOrToldAtOnce) {
    Failure full = MakeFailure(FailureCode::CannotWrite, IDS_RASTER_DATA_FAILED);
    Failure name = MakeFailure(FailureCode::NoTempName, IDS_NO_TEMP_NAME);
    DialogAnswerer boxes;
    {
        PageFailures batch(true);
        SetLastErrorCode(kErrorNaming);
        batch.Report(full, kErrorSave);
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(LastError(), kErrorSave);
        EXPECT_EQ(static_cast<int>(batch.Kept().code), static_cast<int>(FailureCode::CannotWrite));
        boxes.ExpectBox("Mivora Scan", "Could not get temporary filename.", IDOK);
        batch.Report(name, kLastErrorKept);
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(batch.Kept().text, static_cast<unsigned>(IDS_RASTER_DATA_FAILED));
    }
    PageFailures single(false);
    EXPECT_FALSE(single.Kept());
    boxes.ExpectBox("Mivora Scan", "Could not write raster data.", IDOK);
    single.Report(full, kErrorSave);
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_FALSE(single.Kept());
    EXPECT_EQ(boxes.Pending(), 0u);
}

}  // namespace
