// The Windows host's own code under wine: text and argument conversion, the window's class
// lifecycle, geometry and message handling, the theme read, and the main window driving an engine
// view (a fake one here; the stub engine DLL is driven by the smoke run of scripts/test_windows.sh).
#include "runner/win32/host_entry.h"
#include "runner/win32/host_window.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Null and empty text both give an empty string. Characters outside the basic plane arrive as two
// UTF-16 units and must be joined: d83d de00 is U+1F600, which takes four UTF-8 bytes, while 8d26
// alone takes three.
TEST(HostWin32, WideToUtf8) {
    struct Case {
        const wchar_t* text;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, ""},
        {L"", ""},
        {L"b c", "b c"},
        {L"\x8d26\x672c", "\xe8\xb4\xa6\xe6\x9c\xac"},
        {L"\xd83d\xde00", "\xf0\x9f\x98\x80"},
        // Lone surrogates: the whole text is refused.
        {L"a\xd800z", ""},
        {L"\xdc00", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToUtf8(c.text), c.expected);
    }
}

// The program path is dropped as one item even when it is quoted and holds spaces. An argument
// that cannot be converted becomes an empty string instead of vanishing, so \"a\", the lone
// surrogate and \"c\" still give three arguments.
TEST(HostWin32, ArgumentsAfterTheProgramPath) {
    struct Case {
        const wchar_t* commandLine;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {L"C:\\q\\quillbook.exe a \"b c\"", {"a", "b c"}},
        {L"\"C:\\Program Files\\q\\quillbook.exe\" a", {"a"}},
        {L"quillbook.exe", {}},
        {L"quillbook.exe \"\"", {""}},
        {L"quillbook.exe a \"\" \"b c\" \"\"", {"a", "", "b c", ""}},
        {L"quillbook.exe a \xd800 c", {"a", "", "c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArgumentsFromCommandLine(c.commandLine), c.expected);
    }
}

// Asks Windows itself rather than the lifecycle counter, so the tests notice when the two
// disagree.
bool classRegistered() {
    WNDCLASSW info;
    return GetClassInfoW(GetModuleHandleW(nullptr), Win32Window::className, &info) != 0;
}

TEST(HostWin32, WindowIsCreatedHiddenAtTheScaledGeometry) {
    Win32Window window;
    ASSERT_TRUE(window.CreateTopLevel(L"quillbook", {10, 10}, {1280, 720}));
    EXPECT_FALSE(IsWindowVisible(window.handle()));
    const unsigned dpi = MonitorDpi(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST));
    // At 96 dpi the scale factor is 1, so the window must have exactly the requested position and
    // size below.
    ASSERT_EQ(dpi, 96u) << "the test prefix runs at 96 dpi; other values are checked by the smoke run";
    RECT rect{};
    GetWindowRect(window.handle(), &rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 10);
    EXPECT_EQ(rect.right - rect.left, 1280);
    EXPECT_EQ(rect.bottom - rect.top, 720);
    wchar_t title[32] = {};
    GetWindowTextW(window.handle(), title, 32);
    EXPECT_STREQ(title, L"quillbook");

    // The result tells whether the window was visible before the call: false for the first, true
    // for the second.
    EXPECT_FALSE(window.ShowNormal());
    EXPECT_TRUE(window.ShowNormal());
}

// Objects are counted, not window handles: destroying a window or one of two objects keeps the
// class, and the last object's end removes it. A later object must be able to register it again.
TEST(HostWin32, WindowClassLivesAsLongAsAnyWindowObject) {
    auto first = std::make_unique<Win32Window>();
    auto second = std::make_unique<Win32Window>();
    ASSERT_TRUE(first->CreateTopLevel(L"first", {10, 10}, {200, 100}));
    EXPECT_TRUE(classRegistered());

    // Destroyed while both objects live: the class stays.
    DestroyWindow(first->handle());
    EXPECT_EQ(first->handle(), nullptr);
    EXPECT_TRUE(classRegistered());
    first.reset();
    EXPECT_TRUE(classRegistered());

    second.reset();
    EXPECT_FALSE(classRegistered());
    EXPECT_FALSE(Win32Window::classLifecycle().registered());

    Win32Window again;
    ASSERT_TRUE(again.CreateTopLevel(L"again", {10, 10}, {200, 100}));
    EXPECT_TRUE(classRegistered());
}

// WS_CHILD needs a parent at creation, so the child starts below the message-only window. That is
// not a host window, which lets the tests tell an attached child from an unattached one.
HWND makeChild() {
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

RECT childRectInParent(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // GetWindowRect gives screen coordinates. The null source window means the screen, and the
    // rectangle is converted as two points, its top left and bottom right corners.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Judges by the class name of the parent, so it works without knowing which window object the
// child belongs to.
bool attachedToAHostWindow(HWND child) {
    wchar_t parentClass[64] = {};
    GetClassNameW(GetParent(child), parentClass, 64);
    return std::wstring_view(parentClass) == Win32Window::className;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(HostWin32, WindowKeepsItsChildOverTheClientAreaAndFollowsTheSuggestedDpiRectangle) {
    Win32Window window;
    ASSERT_TRUE(window.CreateTopLevel(L"child", {10, 10}, {400, 300}));
    HWND child = makeChild();
    window.AttachChild(child);
    EXPECT_EQ(GetParent(child), window.handle());
    EXPECT_TRUE(sameRect(childRectInParent(child), window.ClientArea()));

    // Windows sends WM_SIZE to a window of the same thread before SetWindowPos returns, so the
    // child must already fit when the next line runs.
    SetWindowPos(window.handle(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(sameRect(childRectInParent(child), window.ClientArea()));

    // A move to a 120 dpi monitor: 400x300 times 120 / 96 is 500x375. The window has to take this
    // rectangle as it stands instead of scaling by itself, and the resize must carry the child
    // along.
    RECT suggested{30, 40, 30 + 500, 40 + 375};
    EXPECT_EQ(window.HandleMessage(window.handle(), WM_DPICHANGED, MAKEWPARAM(120, 120),
                                   reinterpret_cast<LPARAM>(&suggested)),
              0);
    RECT now{};
    GetWindowRect(window.handle(), &now);
    EXPECT_TRUE(sameRect(now, suggested));
    EXPECT_TRUE(sameRect(childRectInParent(child), window.ClientArea()));
}

// Empties the thread's message queue without dispatching and tells whether WM_QUIT was in it.
// Calling it before an action clears what earlier steps left behind; calling it afterwards shows
// what the action posted.
bool quitPosted() {
    MSG message;
    bool quit = false;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        quit = quit || message.message == WM_QUIT;
    }
    return quit;
}

TEST(HostWin32, DestroyedWindowEndsTheLoopOnlyWhenQuitWhenClosed) {
    for (const bool quitWhenClosed : {false, true}) {
        // All windows share this thread's queue, so a quit message left from before would spoil
        // the result of this round.
        quitPosted();
        Win32Window window;
        ASSERT_TRUE(window.CreateTopLevel(L"quit", {10, 10}, {200, 100}));
        window.SetQuitWhenClosed(quitWhenClosed);
        DestroyWindow(window.handle());
        EXPECT_EQ(quitPosted(), quitWhenClosed);
    }
}

TEST(HostWin32, AppsUseLightThemeIsReadAsADword) {
    constexpr wchar_t key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    constexpr wchar_t name[] = L"AppsUseLightTheme";
    for (const DWORD value : {0ul, 1ul}) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof(value)), ERROR_SUCCESS);
        EXPECT_EQ(ReadAppsUseLightTheme(), std::optional<std::uint32_t>(value));
    }
    // The same name holding text must count as no value, even though the text is \"0\"; the last
    // check does the same for a missing value. The title bar can then stay unchanged rather than
    // turn dark.
    const wchar_t text[] = L"0";
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, text, sizeof(text));
    EXPECT_EQ(ReadAppsUseLightTheme(), std::nullopt);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
    EXPECT_EQ(ReadAppsUseLightTheme(), std::nullopt);
}

// What the main window asked of its view, and the lifecycle it saw.
struct ViewLog {
    std::vector<std::string> calls;
    std::function<void()> nextFrame;
    // Taken in the view's destructor, because by the time the test looks, the window is already
    // gone.
    bool classRegisteredAtRelease = false;
    bool released = false;
};

class FakeEngineView : public EngineView {
public:
    // The log is held by reference and written even in the destructor, so it must outlive the
    // view. The tests declare it before the window that owns the view.
    FakeEngineView(ViewLog& log, bool startSucceeds) : _log(log), _startSucceeds(startSucceeds) {}
    ~FakeEngineView() override {
        _log.released = true;
        _log.classRegisteredAtRelease = classRegistered();
        DestroyWindow(_child);
    }
    bool create(int width, int height, const EngineProject&) override {
        _log.calls.push_back("create " + std::to_string(width) + "x" + std::to_string(height));
        if (_startSucceeds) {
            // The child exists only after a successful start, so a refused view has a null native
            // window.
            _child = makeChild();
        }
        return _startSucceeds;
    }
    NativeWindow nativeWindow() const override { return _child; }
    bool registerPlugin(std::string_view name) override {
        // Plugins have to be registered before the view is attached. If the order were reversed,
        // the suffix would break the comparison with the plain plugin names.
        _log.calls.push_back(std::string(name) + (attachedToAHostWindow(_child) ? " (attached!)" : ""));
        return true;
    }
    void setNextFrameCallback(std::function<void()> callback) override { _log.nextFrame = std::move(callback); }
    void forceRedraw() override { _log.calls.push_back("redraw"); }
    std::optional<std::intptr_t> handleWindowMessage(NativeWindow, unsigned message, std::uintptr_t,
                                                     std::intptr_t) override {
        if (message == handledMessage) {
            return 42;
        }
        return std::nullopt;
    }
    void reloadSystemFonts() override { _log.calls.push_back("fonts"); }

    // WM_SIZE is chosen because the base handling of it has a visible effect: it resizes the
    // child. A child that keeps its size proves that the view's answer came first.
    static constexpr unsigned handledMessage = WM_SIZE;

private:
    ViewLog& _log;
    bool _startSucceeds;
    HWND _child = nullptr;
};

TEST(HostWin32, MainWindowStartsTheViewRegistersPluginsAndShowsOnceAtTheFirstFrame) {
    ViewLog log;
    auto window = std::make_unique<HostWindow>(EngineProject{}, [&log] {
        return std::make_unique<FakeEngineView>(log, true);
    });
    ASSERT_TRUE(window->CreateTopLevel(L"quillbook", {10, 10}, {640, 480}));
    const RECT area = window->ClientArea();
    // One create call, one entry for each plugin and one redraw. Setting the frame callback is not
    // logged here.
    ASSERT_EQ(log.calls.size(), 1u + host::nativePluginOrder.size() + 1u);
    EXPECT_EQ(log.calls.front(), "create " + std::to_string(area.right) + "x" + std::to_string(area.bottom));
    for (std::size_t i = 0; i < host::nativePluginOrder.size(); ++i) {
        EXPECT_EQ(log.calls[i + 1], std::string(host::nativePluginOrder[i]));
    }
    EXPECT_EQ(log.calls.back(), "redraw");
    EXPECT_EQ(GetParent(static_cast<HWND>(window->view()->nativeWindow())), window->handle());

    EXPECT_FALSE(IsWindowVisible(window->handle()));
    ASSERT_TRUE(log.nextFrame);
    log.nextFrame();
    EXPECT_TRUE(IsWindowVisible(window->handle()));
    // Hiding the window by hand makes a second show visible to the test: the next frame must leave
    // it hidden.
    ShowWindow(window->handle(), SW_HIDE);
    log.nextFrame();
    EXPECT_FALSE(IsWindowVisible(window->handle()));

    // The font change reaches the engine once; a message the engine handles skips the base handling.
    log.calls.clear();
    window->HandleMessage(window->handle(), WM_FONTCHANGE, 0, 0);
    EXPECT_EQ(log.calls, std::vector<std::string>{"fonts"});
    HWND child = static_cast<HWND>(window->view()->nativeWindow());
    const RECT before = childRectInParent(child);
    // The window grows, but the view answers WM_SIZE with 42, so the child must keep its old
    // rectangle.
    SetWindowPos(window->handle(), nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(window->HandleMessage(window->handle(), WM_SIZE, 0, 0), 42);
    EXPECT_TRUE(sameRect(childRectInParent(child), before));

    // Closing releases the view while the class is still registered, then the loop ends.
    window->SetQuitWhenClosed(true);
    // Clears the queue, so that a quit message found below can only come from destroying the
    // window.
    quitPosted();
    DestroyWindow(window->handle());
    EXPECT_TRUE(log.released);
    EXPECT_TRUE(log.classRegisteredAtRelease);
    // The window object still exists here but has already let go of its view; the class goes only
    // when the object does.
    EXPECT_EQ(window->view(), nullptr);
    EXPECT_TRUE(quitPosted());
    window.reset();
    EXPECT_FALSE(classRegistered());
}

TEST(HostWin32, MainWindowFailsWhenTheViewCannotStart) {
    ViewLog log;
    HostWindow refused(EngineProject{}, [&log] { return std::make_unique<FakeEngineView>(log, false); });
    EXPECT_FALSE(refused.CreateTopLevel(L"quillbook", {10, 10}, {640, 480}));
    // The single entry is the create call: no plugin, callback or redraw follows a failed start,
    // and the view is released while the window object still lives.
    EXPECT_EQ(log.calls.size(), 1u);
    EXPECT_TRUE(log.released);
    EXPECT_FALSE(log.nextFrame);

    // A factory that gives no view at all must make creation fail in the same way, not crash.
    HostWindow none(EngineProject{}, [] { return std::unique_ptr<EngineView>(); });
    EXPECT_FALSE(none.CreateTopLevel(L"quillbook", {10, 10}, {640, 480}));
}

}  // namespace
