#include <gtest/gtest.h>

#include <string>

#include "host_fixture.h"

namespace testsupport {
namespace {

// Number of SCANDLG<n> templates the test driver carries.
int DriverTemplates(HMODULE driver) {
    // Probes SCANDLG1, SCANDLG2 and so on up to the first missing number: with 1, 2 and 7 present
    // the result is 2.
    int n = 0;
    while (FindResourceA(driver, ("SCANDLG" + std::to_string(n + 1)).c_str(), RT_DIALOG)) ++n;
    return n;
}

class ScanOptions : public HostTest {
protected:
    // What the Scan Options dialog showed, and what the test does in it.
    struct Visit {
        // A plain function pointer, so a lambda given here cannot capture; what it needs must come
        // through the Visit or a static.
        void (*act)(HWND options, Visit* v) = nullptr;
        std::vector<std::string> templates;
        int selected = -1;
        bool autoName = false, mirror = false, invert = false;
        bool templateEnabled = false;
        std::string tmpl, values;
        LRESULT valuesLimit = 0;
        int rotation = 0;
        int pick = -1;  // a template to choose
    };
    static void Drive(HWND options, void* ctx) {
        auto* v = static_cast<Visit*>(ctx);
        HWND list = GetDlgItem(options, kOptTemplateList);
        for (int i = 0, n = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0)); i < n; ++i) {
            char item[64] = "";
            SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
            v->templates.push_back(item);
        }
        v->selected = static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0));
        v->autoName = IsDlgButtonChecked(options, kOptAutoName);
        v->mirror = IsDlgButtonChecked(options, kOptMirror);
        v->invert = IsDlgButtonChecked(options, kOptInvert);
        v->templateEnabled = IsWindowEnabled(GetDlgItem(options, kOptFileTemplate));
        char text[64] = "";
        GetDlgItemTextA(options, kOptFileTemplate, text, sizeof text);
        v->tmpl = text;
        GetDlgItemTextA(options, kOptTemplateValues, text, sizeof text);
        v->values = text;
        v->valuesLimit = SendDlgItemMessageA(options, kOptTemplateValues, EM_GETLIMITTEXT, 0, 0);
        for (int id = kOptRotation0; id <= kOptRotation90; ++id)
            if (IsDlgButtonChecked(options, id)) v->rotation = id;
        if (v->pick >= 0) SendMessageA(list, CB_SETCURSEL, v->pick, 0);
        if (v->act) v->act(options, v);
    }
    // The scan dialog of a host with these INI lines.
    HWND OpenWith(const std::string& ini) {
        WriteIni(ini);
        return OpenDialog();
    }
    static void PressScanOptions(HWND dialog) {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCtlScanOptions, BN_CLICKED), 0);
    }
    // Scan Options from the scan dialog, seen and acted in by v; the number of times
    // the driver was asked to save its settings meanwhile.
    int VisitScanOptions(HWND dialog, Visit* v) {
        DialogAnswerer dialogs;
        dialogs.ExpectDialog("Scan Options", Drive, v);
        int saves = driver_.CountCalls(kOrdSaveSettings);
        PressScanOptions(dialog);
        EXPECT_EQ(dialogs.Pending(), 0u) << "Scan Options did not open";
        return driver_.CountCalls(kOrdSaveSettings) - saves;
    }
    static void Click(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0); }
    std::string Param(int id) {
        char v[64] = "";
        mod_.GetScanParameter(id, v);
        return v;
    }
};

TEST_F(ScanOptions, ShowsTheSettingsAndCancelChangesNothing) {
    HWND dialog = OpenWith(
        "AutoName=ON\r\nFileTemplate=SCAN###\r\nTemplateValues=042\r\nMirror=ON\r\nRasterRotation=180\r\n"
        "DialogTemplate=2\r\n");
    ASSERT_NE(dialog, nullptr);
    Visit v;
    v.act = [](HWND options, Visit*) {
        Click(options, kOptRotation90);  // 90 degrees
        Click(options, kOptInvert);
        Click(options, kOptAutoName);
        SetDlgItemTextA(options, kOptFileTemplate, "X#");
        Click(options, IDCANCEL);
    };
    VisitScanOptions(dialog, &v);
    int n = DriverTemplates(driver_.Module());
    ASSERT_EQ(static_cast<int>(v.templates.size()), n);
    EXPECT_EQ(v.templates[0], "Dialog 1");
    EXPECT_EQ(v.templates[1], "Dialog 2");
    EXPECT_EQ(v.selected, 1);
    EXPECT_TRUE(v.autoName);
    EXPECT_TRUE(v.mirror);
    EXPECT_FALSE(v.invert);
    EXPECT_TRUE(v.templateEnabled);
    EXPECT_EQ(v.tmpl, "SCAN###");
    EXPECT_EQ(v.values, "042");
    EXPECT_EQ(v.valuesLimit, 3);
    EXPECT_EQ(v.rotation, kOptRotation180);
    // Cancel: nothing changed.
    EXPECT_EQ(Param(kParamRotation), "180");
    EXPECT_EQ(Param(kParamInvert), "OFF");
    EXPECT_EQ(Param(kParamAutoName), "ON");
    EXPECT_EQ(Param(kParamFileTemplate), "SCAN###");
    EXPECT_EQ(IniValue("Mirror"), "ON");
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanOptions, TypedTemplateLimitsTheValuesField) {
    HWND dialog = OpenWith("AutoName=ON\r\n");
    ASSERT_NE(dialog, nullptr);
    struct Limits { LRESULT after; } limits{};
    Visit v;
    static Limits* seen;
    seen = &limits;
    v.act = [](HWND options, Visit*) {
        SetDlgItemTextA(options, kOptFileTemplate, "A#@&");
        seen->after = SendDlgItemMessageA(options, kOptTemplateValues, EM_GETLIMITTEXT, 0, 0);
        Click(options, IDCANCEL);
    };
    VisitScanOptions(dialog, &v);
    EXPECT_EQ(limits.after, 3);
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanOptions, AcceptWithAutoNameOffSavesAndReportsANewTemplate) {
    HWND dialog = OpenWith("AutoName=OFF\r\nRasterRotation=0\r\n");
    ASSERT_NE(dialog, nullptr);
    Visit v;
    v.pick = 1;
    v.act = [](HWND options, Visit*) {
        Click(options, kOptRotation270);  // 270 degrees
        Click(options, kOptMirror);
        SetDlgItemTextA(options, kOptTemplateValues, "77");
        Click(options, IDOK);
    };
    int saves = VisitScanOptions(dialog, &v);
    EXPECT_EQ(IniValue("RasterRotation"), "270");
    EXPECT_EQ(IniValue("Mirror"), "ON");
    EXPECT_EQ(IniValue("TemplateValues"), "77");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Param(kParamRotation), "270");
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanOptions, AcceptWithAutoNameOnWritesNothing) {
    HWND dialog = OpenWith("AutoName=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0001\r\n");
    ASSERT_NE(dialog, nullptr);
    Visit v;
    v.pick = 1;
    v.act = [](HWND options, Visit*) {
        SetDlgItemTextA(options, kOptFileTemplate, "DOC##");
        SetDlgItemTextA(options, kOptTemplateValues, "12");
        Click(options, IDOK);
    };
    int saves = VisitScanOptions(dialog, &v);
    EXPECT_EQ(IniValue("FileTemplate"), "SCAN####");
    EXPECT_EQ(IniValue("AutoName"), "ON");
    EXPECT_EQ(saves, 0);
    // The check lower-cases the name parts it takes over.
    EXPECT_EQ(Param(kParamFileTemplate), "doc##");
    EXPECT_EQ(Param(kParamTemplateValues), "12");
    char name[64];
    GetDlgItemTextA(dialog, kCtlFileName, name, sizeof name);
    EXPECT_EQ(std::string(name).substr(0, 5), "doc12");
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanOptions, MismatchKeepsTheDialogOpen) {
    HWND dialog = OpenWith("AutoName=ON\r\n");
    ASSERT_NE(dialog, nullptr);
    Visit v;
    v.act = [](HWND options, Visit*) {
        SetDlgItemTextA(options, kOptFileTemplate, "DOC##");
        SetDlgItemTextA(options, kOptTemplateValues, "X1");  // a letter where a digit must stand
        Click(options, IDOK);
        // Still open: leave it with Cancel.
        if (IsWindow(options)) Click(options, IDCANCEL);
    };
    DialogAnswerer dialogs;
    dialogs.ExpectDialog("Scan Options", Drive, &v);
    dialogs.ExpectBox("Host Scan", "Filename (docx1) does not match template (doc##)", IDOK);
    PressScanOptions(dialog);
    EXPECT_EQ(dialogs.Count(), 2u);
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanOptions, TemplateIndexOutOfRangeEndsTheDialog) {
    // SCANDLG7 exists, but the numbered series the list counts stops at the first gap.
    ASSERT_NE(FindResourceA(driver_.Module(), "SCANDLG7", RT_DIALOG), nullptr);
    ASSERT_EQ(FindResourceA(driver_.Module(), "SCANDLG3", RT_DIALOG), nullptr);
    HWND dialog = OpenWith("AutoName=OFF\r\nDialogTemplate=7\r\n");
    ASSERT_NE(dialog, nullptr);
    DialogAnswerer dialogs;
    dialogs.ExpectBox("Host Scan", "Default dialog template index is out of range.", IDOK);
    int saves = driver_.CountCalls(kOrdSaveSettings);
    PressScanOptions(dialog);
    EXPECT_EQ(dialogs.Count(), 1u);  // the Scan Options dialog ended before it showed
    EXPECT_NE(Log().find("Could not initalize the dialog template list for scanner TST1 in driver testdrv.dll."),
              std::string::npos) << Log();
    EXPECT_EQ(driver_.CountCalls(kOrdSaveSettings), saves);
    EXPECT_EQ(Close(), 0);
}

}  // namespace
}  // namespace testsupport
