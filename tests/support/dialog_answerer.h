// Answers the message boxes and modal dialogs a test provokes, from a WH_CBT
// hook on the test thread, and records what each of them showed.
#pragma once
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

namespace testsupport {

enum class DialogKind { MessageBox, FileDialog, Other };

// The standard icon a message box shows.
enum class BoxIcon { None, Hand, Exclamation, Asterisk, Question, Other };

const char* DialogKindName(DialogKind kind);
const char* BoxIconName(BoxIcon icon);

// One scripted answer, used by the next dialog that arrives.
struct DialogExpectation {
    DialogKind kind = DialogKind::MessageBox;
    std::string caption;  // exact; empty matches any
    std::string text;     // message boxes: exact text of static 0xFFFF; empty matches any
    int button = IDOK;    // pressed with WM_COMMAND; must be a visible button of the box
    // File dialogs: typed into edit 1152 and picked in combo 1136 (-1 keeps the type).
    std::string fileName;
    int fileType = -1;
    // Other dialogs: runs inside the dialog's modal loop instead of pressing `button`;
    // it must end the dialog (BM_CLICK, EndDialog) or the watchdog will.
    void (*drive)(HWND dialog, void* context) = nullptr;
    void* context = nullptr;
};

// What one dialog showed when it was answered.
struct DialogRecord {
    HWND window = nullptr;  // stale once the dialog has closed
    DialogKind kind = DialogKind::Other;
    std::string caption;
    std::string text;       // message boxes: static 0xFFFF
    HWND owner = nullptr;   // GetWindow(GW_OWNER)
    BoxIcon icon = BoxIcon::None;
    // Message boxes: the MB_ flags the box was created with, read from its
    // creation parameters; styleKnown is false when they could not be read.
    bool styleKnown = false;
    UINT style = 0;
    bool taskModal = false;  // styleKnown and MB_TASKMODAL
    // Top-level windows of the thread, other than the dialog, disabled while it was up.
    std::vector<HWND> disabledWindows;
    // File dialogs: the name in 1152, the selected type and the type list on arrival.
    std::string initialFileName;
    int initialFileType = -1;
    std::vector<std::string> fileTypes;
    std::string watchedCaption;  // the caption of the window WatchCaption named, on arrival
    bool expected = false;   // matched the expectation at the front of the queue
    int pressed = 0;         // the button posted, IDCANCEL when the answerer closed it

    bool WasDisabled(HWND window) const;
    // Owner, icon and MB_ flags in one text, as BoxShape gives them.
    std::string Shape() const;
};

// What a box of this owner, icon and MB_ flags records as its Shape().
std::string BoxShape(HWND owner, BoxIcon icon, UINT style);

// Installs the hooks for the current thread while it lives; one at a time.
// Every #32770 dialog the thread creates meanwhile that is a message box, a
// file dialog, or any other dialog whose owner was disabled when it first
// activated (modal) is matched against the queue: a match is answered,
// anything else fails the test and is closed. Modeless dialogs, and dialogs
// open before the answerer was installed, are left to the test.
class DialogAnswerer {
public:
    explicit DialogAnswerer(DWORD watchdogMs = 5000);
    // Fails the test for expectations that were never used.
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    void Expect(const DialogExpectation& expectation);
    void ExpectBox(const std::string& caption, const std::string& text, int button);
    void ExpectFileDialog(const std::string& caption, const std::string& fileName, int fileType, int button = IDOK);
    void ExpectDialog(const std::string& caption, void (*drive)(HWND, void*), void* context);

    size_t Count() const { return records_.size(); }  // dialogs answered or closed
    const DialogRecord& Record(size_t index) const { return records_.at(index); }
    const std::vector<DialogRecord>& Records() const { return records_; }
    size_t Pending() const { return expectations_.size(); }  // expectations not used yet
    // Each dialog's record keeps this window's caption as it was when the dialog came.
    void WatchCaption(HWND window) { watched_ = window; }

private:
    enum class State { Pending, Answered, LeftAlone, Closed };
    struct Tracked {
        HWND window;
        State state;
        DWORD since;  // tick of arrival, then of the answer
        bool modal;   // its owner was disabled when it first activated
        bool styleKnown;
        UINT style;
        std::wstring creationText;
    };

    friend struct DialogAnswererAccess;
    static LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CallWndHook(int code, WPARAM wParam, LPARAM lParam);

    Tracked* Find(HWND window);
    void OnCreate(HWND window);
    void OnActivate(HWND window);
    void OnInitDialog(HWND window, LPARAM lParam);
    void Forget(HWND window);
    void Handle(HWND window);
    void Watch();
    DialogRecord Capture(const Tracked& tracked, DialogKind kind) const;
    // Both take the window, not its entry: answering can open nested dialogs.
    void Answer(HWND dialog, DialogRecord& record, const DialogExpectation& expectation);
    void Close(HWND dialog, DialogRecord& record);

    DWORD thread_;
    DWORD watchdogMs_;
    HWND watched_ = nullptr;
    HHOOK cbt_ = nullptr;
    HHOOK callWnd_ = nullptr;
    UINT_PTR timer_ = 0;
    UINT probe_;
    std::deque<DialogExpectation> expectations_;
    std::vector<DialogRecord> records_;
    std::vector<Tracked> tracked_;
};

// A visible top-level window of the current thread, to own boxes or to watch
// which windows a box disables.
class TestWindow {
public:
    explicit TestWindow(const char* title = "Test window", HWND owner = nullptr);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND Handle() const { return window_; }

private:
    HWND window_;
};

// Dispatches what is queued for the thread, without waiting.
void PumpMessages();

}  // namespace testsupport
