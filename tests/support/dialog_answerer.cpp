#include "dialog_answerer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace testsupport {
namespace {
constexpr int kMessageBoxText = 0xFFFF;
constexpr int kMessageBoxIcon = 0x0440;
constexpr int kFileNameEdit = 1152;
constexpr int kFileTypeCombo = 1136;
// Deadlines are checked only on these ticks, so a probe overdue at 1000 ms is normally picked up
// by about 1100 ms, provided some loop is dispatching messages.
constexpr UINT kTickMs = 100;
// A dialog whose probe has not arrived by then is handled from the watchdog.
constexpr DWORD kProbeLateMs = 1000;
const char kAgentClass[] = "testsupport.DialogAgent";
const char kTestWindowClass[] = "testsupport.TestWindow";

// Null unless an answerer is fully installed. The hooks and the agent window test it before doing
// anything, so a probe still queued after destruction has no effect.
DialogAnswerer* g_current;

std::string ClassOf(HWND window) {
    char name[64];
    int n = GetClassNameA(window, name, sizeof name);
    return n > 0 ? std::string(name, n) : std::string();
}

// Windows gives this class to standard dialogs and message boxes alike. A dialog template that
// names its own class is not recognised here and so is never tracked.
bool IsDialogClass(HWND window) { return ClassOf(window) == "#32770"; }

// Window class names are case-insensitive, hence lstrcmpiA. A matching id alone is not enough,
// since an unrelated dialog may reuse the number for another kind of control.
bool HasChild(HWND dialog, int id, const char* className) {
    HWND child = GetDlgItem(dialog, id);
    return child && lstrcmpiA(ClassOf(child).c_str(), className) == 0;
}

bool HasMessageBoxSignature(HWND dialog) {
    if (!HasChild(dialog, kMessageBoxText, "Static") || !HasChild(dialog, kMessageBoxIcon, "Static")) return false;
    LONG style = GetWindowLongA(GetDlgItem(dialog, kMessageBoxIcon), GWL_STYLE);
    // The low bits hold one static type rather than separate flags, so they are masked and
    // compared whole: 0x50000103 & 0x1F gives 3, which is SS_ICON, whatever other style bits are
    // set.
    return (style & SS_TYPEMASK) == SS_ICON;
}

DialogKind Classify(HWND dialog) {
    if (HasMessageBoxSignature(dialog)) return DialogKind::MessageBox;
    if (HasChild(dialog, kFileNameEdit, "Edit") && HasChild(dialog, kFileTypeCombo, "ComboBox"))
        return DialogKind::FileDialog;
    return DialogKind::Other;
}

// DialogBox disables the owner before the dialog first activates; a modeless
// dialog leaves it alone. Read at that first activation only: later on the owner
// may be disabled by some other modal window while the modeless one is activated
// (focus comes back from the display whenever other programs take it).
bool OwnerDisabled(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    // An ownerless dialog yields false and counts as modeless, so unless it is a message box or
    // file dialog it will be left alone.
    return owner && !IsWindowEnabled(owner);
}

std::string WindowText(HWND window) {
    // A null window gives an empty string, which lets callers pass a GetDlgItem result straight
    // in.
    int length = window ? GetWindowTextLengthA(window) : 0;
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int n = GetWindowTextA(window, &text[0], length + 1);
    // The reported length may exceed the text actually copied, so the string is cut to the copied
    // count. For "Save" the buffer is 5 bytes with its terminator and ends up as 4.
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

// Converts to the ANSI code page so the wide creation text can be compared with text read through
// the A functions.
std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
    return out;
}

BoxIcon IconOf(HWND dialog) {
    HICON shown = reinterpret_cast<HICON>(SendDlgItemMessageA(dialog, kMessageBoxIcon, STM_GETICON, 0, 0));
    if (!shown) return BoxIcon::None;
    // Message boxes show the shared system icons, so the handles compare equal.
    struct {
        LPCSTR id;
        BoxIcon icon;
    } const icons[] = {{IDI_HAND, BoxIcon::Hand},
                       {IDI_EXCLAMATION, BoxIcon::Exclamation},
                       {IDI_ASTERISK, BoxIcon::Asterisk},
                       {IDI_QUESTION, BoxIcon::Question}};
    for (const auto& entry : icons)
        if (shown == LoadIconA(nullptr, entry.id)) return entry.icon;
    // An icon supplied by the program, as with MB_USERICON, equals none of the shared handles.
    return BoxIcon::Other;
}

struct DisabledScan {
    HWND dialog;
    std::vector<HWND>* out;
};

BOOL CALLBACK CollectDisabled(HWND window, LPARAM lParam) {
    auto* scan = reinterpret_cast<DisabledScan*>(lParam);
    // The dialog itself is skipped, and so are hidden windows, so the list holds only windows a
    // user would see as blocked.
    if (window != scan->dialog && IsWindowVisible(window) && !IsWindowEnabled(window)) scan->out->push_back(window);
    // TRUE keeps the enumeration going; FALSE would end it at this window.
    return TRUE;
}

std::string Describe(const DialogRecord& record) {
    std::ostringstream out;
    out << DialogKindName(record.kind) << " \"" << record.caption << "\"";
    if (record.kind == DialogKind::MessageBox) out << " saying \"" << record.text << "\"";
    return out.str();
}

std::string Describe(const DialogExpectation& expectation) {
    std::ostringstream out;
    out << DialogKindName(expectation.kind) << " \"" << (expectation.caption.empty() ? "*" : expectation.caption)
        << "\"";
    if (expectation.kind == DialogKind::MessageBox)
        out << " saying \"" << (expectation.text.empty() ? "*" : expectation.text) << "\"";
    return out.str();
}

// An empty caption or text in the expectation is a wildcard: a message box expectation with
// caption "" and text "Save?" accepts any caption but only that exact text.
bool Matches(const DialogExpectation& expectation, const DialogRecord& record) {
    if (expectation.kind != record.kind) return false;
    if (!expectation.caption.empty() && expectation.caption != record.caption) return false;
    if (record.kind == DialogKind::MessageBox && !expectation.text.empty() && expectation.text != record.text)
        return false;
    return true;
}

// Probes and watchdog ticks reach the answerer through this window, so its
// work runs from an ordinary dispatch in whatever loop is running (a dialog's
// modal loop or the test's own), never inside a hook.
UINT g_probeMessage;

// Declared ahead because CreateAgent needs its address, while its body needs DialogAnswererAccess,
// which is defined further down.
LRESULT CALLBACK AgentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

HWND CreateAgent() {
    // The class stays registered after an answerer is gone, and registering the same name twice
    // fails, so the flag has to outlive each instance.
    static bool registered = false;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!registered) {
        WNDCLASSEXA cls{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = AgentProc;
        cls.hInstance = instance;
        cls.lpszClassName = kAgentClass;
        registered = RegisterClassExA(&cls) != 0;
    }
    // A message-only window is never shown or enumerated with the top-level windows, yet it
    // receives posted messages and timers like any other.
    return CreateWindowExA(0, kAgentClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
}

HWND g_agent;
}  // namespace

// Reached only through the agent window; defined here to see the class's private members.
struct DialogAnswererAccess {
    static void Probe(HWND dialog) {
        if (g_current) g_current->Handle(dialog);
    }
    static void Tick() {
        if (g_current) g_current->Watch();
    }
};

namespace {
LRESULT CALLBACK AgentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        // A failed registration leaves the id at 0, which is also WM_NULL; without the second
        // test, WM_NULL messages would be taken for probes.
        if (message == g_probeMessage && g_probeMessage) {
            DialogAnswererAccess::Probe(reinterpret_cast<HWND>(wParam));
            return 0;
        }
        if (message == WM_TIMER) {
            DialogAnswererAccess::Tick();
            return 0;
        }
    } catch (...) {
        // A C++ exception must not unwind through the system's dispatch code, so it ends here as a
        // test failure.
        ADD_FAILURE() << "exception while answering a dialog";
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

const char* DialogKindName(DialogKind kind) {
    switch (kind) {
        case DialogKind::MessageBox: return "message box";
        case DialogKind::FileDialog: return "file dialog";
        default: return "dialog";
    }
}

const char* BoxIconName(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::None: return "none";
        case BoxIcon::Hand: return "hand";
        case BoxIcon::Exclamation: return "exclamation";
        case BoxIcon::Asterisk: return "asterisk";
        case BoxIcon::Question: return "question";
        default: return "other";
    }
}

std::string BoxShape(HWND owner, BoxIcon icon, UINT style) {
    char text[96];
    wsprintfA(text, "owner %p, icon %s, style 0x%x", static_cast<void*>(owner), BoxIconName(icon), style);
    return text;
}

std::string DialogRecord::Shape() const {
    if (!styleKnown) return BoxShape(owner, icon, 0) + " (style not read)";
    return BoxShape(owner, icon, style);
}

bool DialogRecord::WasDisabled(HWND w) const {
    for (HWND d : disabledWindows)
        if (d == w) return true;
    return false;
}

DialogAnswerer::DialogAnswerer(DWORD watchdogMs)
    : thread_(GetCurrentThreadId()), watchdogMs_(watchdogMs), probe_(RegisterWindowMessageA("testsupport.DialogProbe")) {
    // A second instance installs nothing and stays inert: g_current is not this object, so its
    // destructor returns at once too.
    if (g_current) {
        ADD_FAILURE() << "a DialogAnswerer is already installed";
        return;
    }
    g_probeMessage = probe_;
    g_agent = CreateAgent();
    // With a null module and a thread id, the hook procedure lives in this process and sees only
    // this thread's windows. Dialogs opened on other threads go unnoticed.
    cbt_ = SetWindowsHookExA(WH_CBT, CbtHook, nullptr, thread_);
    callWnd_ = SetWindowsHookExA(WH_CALLWNDPROC, CallWndHook, nullptr, thread_);
    // No timer procedure is given, so ticks arrive as WM_TIMER at AgentProc and keep coming while
    // a dialog's modal loop runs.
    timer_ = g_agent ? SetTimer(g_agent, 1, kTickMs, nullptr) : 0;
    if (!g_agent || !cbt_ || !callWnd_ || !timer_) {
        ADD_FAILURE() << "dialog answerer not installed, error " << GetLastError();
        return;
    }
    // Set last, so the hooks ignore events until the window, both hooks and the timer are all in
    // place.
    g_current = this;
}

DialogAnswerer::~DialogAnswerer() {
    if (g_current != this) return;
    // Cleared before the teardown so that anything the following calls trigger finds no answerer
    // to call.
    g_current = nullptr;
    if (timer_) KillTimer(g_agent, timer_);
    if (cbt_) UnhookWindowsHookEx(cbt_);
    if (callWnd_) UnhookWindowsHookEx(callWnd_);
    if (g_agent) DestroyWindow(g_agent);
    g_agent = nullptr;
    // Whatever is still queued was never matched, and each leftover is reported as its own
    // failure.
    for (const DialogExpectation& expectation : expectations_)
        ADD_FAILURE() << "expected " << Describe(expectation) << " never appeared";
}

// Only the front of the queue is ever compared, so the order of these calls must be the order in
// which the dialogs arrive.
void DialogAnswerer::Expect(const DialogExpectation& expectation) { expectations_.push_back(expectation); }

void DialogAnswerer::ExpectBox(const std::string& caption, const std::string& text, int button) {
    DialogExpectation e;
    e.kind = DialogKind::MessageBox;
    e.caption = caption;
    e.text = text;
    e.button = button;
    Expect(e);
}

// fileType is a zero-based position in the type list: 0 picks the first entry, and a negative
// value keeps the current one.
void DialogAnswerer::ExpectFileDialog(const std::string& caption, const std::string& fileName, int fileType,
                                      int button) {
    DialogExpectation e;
    e.kind = DialogKind::FileDialog;
    e.caption = caption;
    e.fileName = fileName;
    e.fileType = fileType;
    e.button = button;
    Expect(e);
}

// The context pointer is stored as it is and used only when the dialog arrives, so what it points
// to must live until then. With a null drive, the default button IDOK is pressed instead.
void DialogAnswerer::ExpectDialog(const std::string& caption, void (*drive)(HWND, void*), void* context) {
    DialogExpectation e;
    e.kind = DialogKind::Other;
    e.caption = caption;
    e.drive = drive;
    e.context = context;
    Expect(e);
}

LRESULT CALLBACK DialogAnswerer::CbtHook(int code, WPARAM wParam, LPARAM lParam) {
    try {
        if (g_current && code == HCBT_CREATEWND) g_current->OnCreate(reinterpret_cast<HWND>(wParam));
        if (g_current && code == HCBT_ACTIVATE) g_current->OnActivate(reinterpret_cast<HWND>(wParam));
        // Windows can reuse a handle value, so a destroyed dialog must leave the list, or a later
        // window with the same handle would inherit its state.
        if (g_current && code == HCBT_DESTROYWND) g_current->Forget(reinterpret_cast<HWND>(wParam));
    } catch (...) {
    }
    // The chain's result has to be passed on: for these codes a nonzero return would block the
    // creation, activation or destruction.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// WH_CALLWNDPROC runs before the target window procedure, so the creation parameters are read
// before the dialog handles WM_INITDIALOG.
LRESULT CALLBACK DialogAnswerer::CallWndHook(int code, WPARAM wParam, LPARAM lParam) {
    try {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (g_current && code == HC_ACTION && sent && sent->message == WM_INITDIALOG)
            g_current->OnInitDialog(sent->hwnd, sent->lParam);
    } catch (...) {
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The pointer leads into a vector and is invalid once a dialog is added or forgotten. Look it up
// again after anything that can open or close a window.
DialogAnswerer::Tracked* DialogAnswerer::Find(HWND window) {
    for (Tracked& t : tracked_)
        if (t.window == window) return &t;
    return nullptr;
}

// Only dialogs created while the answerer is installed can be ones the test
// provokes; those already open (the scan dialog, say) are the test's own.
void DialogAnswerer::OnCreate(HWND window) {
    // Dialogs embedded as children in a larger one share the class and are ruled out by WS_CHILD.
    // A new entry starts with since at 0, meaning not yet activated.
    if (IsDialogClass(window) && !(GetWindowLongA(window, GWL_STYLE) & WS_CHILD) && !Find(window))
        tracked_.push_back(Tracked{window, State::Pending, 0, false, false, 0, std::wstring()});
}

void DialogAnswerer::OnActivate(HWND window) {
    Tracked* t = Find(window);
    // A nonzero since doubles as the mark that a probe was posted, so repeated activations neither
    // post again nor overwrite the modal reading.
    if (!t || t->state != State::Pending || t->since) return;  // not ours, or already probed
    t->since = GetTickCount();
    t->modal = OwnerDisabled(window);
    // Post, not act: the dialog is still activating and may not be filled in yet.
    PostMessageA(g_agent, probe_, reinterpret_cast<WPARAM>(window), 0);
}

void DialogAnswerer::OnInitDialog(HWND window, LPARAM lParam) {
    if (!IsDialogClass(window) || !HasMessageBoxSignature(window)) return;
    Tracked* t = Find(window);
    if (!t) return;
    // A message box is initialised with its creation parameters; their size
    // tells them from anything else a dialog might be passed.
    const auto* params = reinterpret_cast<const MSGBOXPARAMSW*>(lParam);
    if (!params || IsBadReadPtr(params, sizeof *params) || params->cbSize != sizeof(MSGBOXPARAMSW)) return;
    t->styleKnown = true;
    t->style = params->dwStyle;
    // The text may be a resource id instead of a pointer. creationText then stays empty, and
    // Capture accepts the style without comparing texts.
    if (!IS_INTRESOURCE(params->lpszText) && !IsBadStringPtrW(params->lpszText, 65536))
        t->creationText = params->lpszText;
}

void DialogAnswerer::Forget(HWND window) {
    for (size_t i = 0; i < tracked_.size(); ++i) {
        if (tracked_[i].window == window) {
            // Erasing shifts the later entries, so pointers from Find no longer hold afterwards.
            tracked_.erase(tracked_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

DialogRecord DialogAnswerer::Capture(const Tracked& tracked, DialogKind kind) const {
    HWND dialog = tracked.window;
    DialogRecord r;
    r.window = dialog;
    r.kind = kind;
    r.caption = WindowText(dialog);
    if (watched_) r.watchedCaption = WindowText(watched_);
    r.owner = GetWindow(dialog, GW_OWNER);
    DisabledScan scan{dialog, &r.disabledWindows};
    EnumThreadWindows(thread_, CollectDisabled, reinterpret_cast<LPARAM>(&scan));
    if (kind == DialogKind::MessageBox) {
        r.text = WindowText(GetDlgItem(dialog, kMessageBoxText));
        r.icon = IconOf(dialog);
        // Trust the parameters only when they carry the text the box shows.
        r.styleKnown = tracked.styleKnown && (tracked.creationText.empty() || Narrow(tracked.creationText) == r.text);
        r.style = r.styleKnown ? tracked.style : 0;
        r.taskModal = r.styleKnown && (r.style & MB_TASKMODAL) != 0;
    } else if (kind == DialogKind::FileDialog) {
        r.initialFileName = WindowText(GetDlgItem(dialog, kFileNameEdit));
        HWND combo = GetDlgItem(dialog, kFileTypeCombo);
        r.initialFileType = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
        LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, i, 0);
            if (length < 0) continue;
            std::string item(static_cast<size_t>(length) + 1, '\0');
            LRESULT n = SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&item[0]));
            item.resize(n > 0 ? static_cast<size_t>(n) : 0);
            r.fileTypes.push_back(item);
        }
    }
    return r;
}

// Both the probe and the watchdog come here. Whichever is first moves the dialog out of Pending,
// and the other then returns without effect.
void DialogAnswerer::Handle(HWND window) {
    Tracked* t = Find(window);
    if (!t || t->state != State::Pending) return;
    if (!IsWindow(window)) {
        Forget(window);
        return;
    }
    DialogKind kind = Classify(window);
    // Message boxes and file dialogs are taken whether or not their owner was disabled; only the
    // remaining kind depends on the modal flag. LeftAlone is final, so later ticks skip the
    // dialog.
    if (kind == DialogKind::Other && !t->modal) {
        t->state = State::LeftAlone;
        return;
    }
    // Set before answering, because a driver can run nested loops that dispatch another probe or
    // tick for this same window.
    t->state = State::Answered;
    // Restarts the clock: from here on, since measures how long the dialog outlives its answer.
    t->since = GetTickCount();
    // The last use of t, since closing or answering may change the list it points into.
    DialogRecord record = Capture(*t, kind);

    if (expectations_.empty()) {
        ADD_FAILURE() << "unexpected " << Describe(record);
        Close(window, record);
        return;
    }
    // On a mismatch the front expectation stays queued. A later dialog can still use it; otherwise
    // the destructor reports it as well.
    if (!Matches(expectations_.front(), record)) {
        ADD_FAILURE() << "expected " << Describe(expectations_.front()) << ", got " << Describe(record);
        Close(window, record);
        return;
    }
    // Copied because pop_front destroys the element. Removing it before the answer lets a nested
    // dialog meet the next expectation instead of this one.
    DialogExpectation expectation = expectations_.front();
    expectations_.pop_front();
    record.expected = true;
    Answer(window, record, expectation);
}

void DialogAnswerer::Close(HWND dialog, DialogRecord& record) {
    // Closed takes the dialog out of the watchdog's reach, so one failure is not followed by a
    // second about the same window.
    if (Tracked* t = Find(dialog)) t->state = State::Closed;
    record.pressed = IDCANCEL;
    records_.push_back(record);
    // EndDialog needs no cancel button, so a box offering only Yes and No closes too.
    EndDialog(dialog, IDCANCEL);
}

void DialogAnswerer::Answer(HWND dialog, DialogRecord& record, const DialogExpectation& expectation) {
    if (expectation.kind == DialogKind::Other && expectation.drive) {
        // Stored before the driver runs, so an outer dialog precedes its nested ones in the
        // records. Its pressed value stays 0, as no button is posted here.
        records_.push_back(record);
        // May run nested dialogs, which add to the tracked list: keep no reference.
        expectation.drive(dialog, expectation.context);
        return;
    }
    if (expectation.kind == DialogKind::FileDialog) {
        // The type first: picking it may rewrite the name's extension.
        if (expectation.fileType >= 0) {
            HWND combo = GetDlgItem(dialog, kFileTypeCombo);
            // An index past the end gives CB_ERR: with three types, 0 to 2 are valid and 3 fails
            // the test and closes the dialog.
            if (SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(expectation.fileType), 0) == CB_ERR) {
                ADD_FAILURE() << Describe(record) << " has no file type " << expectation.fileType;
                Close(dialog, record);
                return;
            }
            // CB_SETCURSEL changes the selection without notifying the parent, so the notification
            // a user's pick would cause is sent by hand, with the control id in the low word and
            // the code in the high word.
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kFileTypeCombo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        }
        if (!expectation.fileName.empty()) SetDlgItemTextA(dialog, kFileNameEdit, expectation.fileName.c_str());
    }
    // Visibility is judged below by the button's own style bit; IsWindowVisible would also depend
    // on whether the dialog itself is showing.
    HWND button = GetDlgItem(dialog, expectation.button);
    // Message boxes hold every button and hide the ones they do not use.
    if (!button || !(GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE)) {
        ADD_FAILURE() << Describe(record) << " has no button " << expectation.button;
        Close(dialog, record);
        return;
    }
    record.pressed = expectation.button;
    records_.push_back(record);
    // Post, not send: the answer is taken in the dialog's own loop, like a click.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(expectation.button, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Windows are gathered first and acted on afterwards, because handling one can add or remove
// entries and would invalidate the loop over tracked_.
void DialogAnswerer::Watch() {
    DWORD now = GetTickCount();
    std::vector<HWND> late, stuck;
    for (const Tracked& t : tracked_) {
        // Entries with since at 0 were never activated and cannot be late. Unsigned subtraction
        // survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000400 gives 0x500, or 1280 ms.
        if (t.state == State::Pending && t.since && now - t.since > kProbeLateMs) late.push_back(t.window);
        // Dialogs handed to a driver stay Answered too, so one that its driver leaves open ends up
        // here.
        if (t.state == State::Answered && now - t.since > watchdogMs_) stuck.push_back(t.window);
    }
    for (HWND window : late) Handle(window);
    for (HWND window : stuck) {
        Tracked* t = Find(window);
        // Checked again because handling the late dialogs may have run nested loops in which this
        // one closed or was already cancelled.
        if (!t || t->state != State::Answered || !IsWindow(window)) continue;
        // Set before EndDialog, so the next tick does not report the same dialog again.
        t->state = State::Closed;
        ADD_FAILURE() << DialogKindName(Classify(window)) << " \"" << WindowText(window) << "\" still open "
                      << watchdogMs_ << " ms after its answer; cancelled";
        EndDialog(window, IDCANCEL);
    }
}

namespace {
LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

TestWindow::TestWindow(const char* title, HWND owner) {
    static bool registered = false;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!registered) {
        WNDCLASSEXA cls{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = TestWindowProc;
        cls.hInstance = instance;
        cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        // A class brush given as a system colour is its index plus one, which keeps index 0
        // distinct from a null brush.
        cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        cls.lpszClassName = kTestWindowClass;
        registered = RegisterClassExA(&cls) != 0;
    }
    // An owner passed here makes this an owned window, which Windows destroys together with its
    // owner.
    window_ = CreateWindowExA(0, kTestWindowClass, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                              CW_USEDEFAULT, 320, 200, owner, nullptr, instance, nullptr);
    if (!window_) ADD_FAILURE() << "test window not created, error " << GetLastError();
}

TestWindow::~TestWindow() {
    // DestroyWindow works only on the thread that created the window, so the object must be
    // destroyed there.
    if (window_) DestroyWindow(window_);
}

void PumpMessages() {
    MSG msg;
    // The null filter covers all of the thread's windows, including the hidden agent, so waiting
    // probes and due watchdog ticks are handled here as well.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace testsupport
