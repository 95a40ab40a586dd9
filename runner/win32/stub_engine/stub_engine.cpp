// A test engine for the Windows host: a plain child window painted in one colour, standing in for the
// real embedding (Qt for Windows cannot be built here). It writes what the host asked of it to the
// file named by QUILLBOOK_STUB_RECORD, refuses to start when QUILLBOOK_STUB_REFUSE is set, and closes
// the main window after its first frame when QUILLBOOK_STUB_CLOSE is set.
#define QB_ENGINE_EMBEDDING
#include "runner/win32/engine_embedding.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

constexpr wchar_t stubViewClass[] = L"QUILLBOOK_STUB_ENGINE_VIEW";
constexpr UINT frameDrawnMessage = WM_APP + 1;

// A variable set to an empty string counts as not set.
bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Opens, appends and closes for each line, so what was recorded so far is in the file even if the
// process ends abruptly. Without the variable nothing is written.
void record(const std::string& line) {
    const char* path = std::getenv("QUILLBOOK_STUB_RECORD");
    if (path == nullptr || *path == '\0') {
        return;
    }
    if (FILE* file = std::fopen(path, "ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// A frame here is a posted frameDrawnMessage: forceRedraw and WM_PAINT post it, and ViewProc hands
// it to frameDrawn, which records it and runs the waiting callback. Going through the queue keeps
// that callback from running inside the host's own call to forceRedraw.
class StubEngineView : public EngineView {
public:
    ~StubEngineView() override {
        record("released");
        if (_child != nullptr) {
            // Cleared first, so the messages DestroyWindow sends get default handling instead of
            // reaching an object under destruction.
            SetWindowLongPtrW(_child, GWLP_USERDATA, 0);
            DestroyWindow(_child);
        }
    }

    bool create(int width, int height, const EngineProject& project) override {
        // Refuses before a window is made: _child stays null and the destructor has only its line
        // to record.
        if (environmentSet("QUILLBOOK_STUB_REFUSE")) {
            record("refused");
            return false;
        }
        record("create " + std::to_string(width) + "x" + std::to_string(height));
        record("library " + project.libraryPath.string());
        for (const std::string& argument : project.arguments) {
            record("argument [" + argument + "]");
        }
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = ViewProc;
        viewClass.hInstance = instance;
        viewClass.hbrBackground = CreateSolidBrush(RGB(0x2e, 0x7d, 0x32));
        viewClass.lpszClassName = stubViewClass;
        // The result is not checked: for a second view in the process the call fails because the
        // class exists, and that class serves the new window too.
        RegisterClassW(&viewClass);
        // Parked under the message-only parent until the host attaches it.
        _child = CreateWindowExW(0, stubViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
                                 nullptr, instance, nullptr);
        if (_child == nullptr) {
            return false;
        }
        // Set after creation, so messages sent from within CreateWindowExW find null and take the
        // default path in ViewProc.
        SetWindowLongPtrW(_child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return true;
    }

    NativeWindow nativeWindow() const override { return _child; }

    bool registerPlugin(std::string_view name) override {
        wchar_t parentClass[64] = {};
        GetClassNameW(GetParent(_child), parentClass, 64);
        // Only once AttachChild has moved the child under the host's window does the parent have
        // this class name, so the record shows whether plugins were registered before or after the
        // attach.
        const bool attached = std::wstring_view(parentClass) == L"APP_RUNNER_WIN32_WINDOW";
        record("plugin " + std::string(name) + (attached ? " after attach" : " before attach"));
        return true;
    }

    void setNextFrameCallback(std::function<void()> callback) override { _nextFrame = std::move(callback); }

    // The engine draws its frames whether or not the window shows them.
    void forceRedraw() override {
        InvalidateRect(_child, nullptr, TRUE);
        // A child of a hidden window gets no WM_PAINT, so the frame is posted directly; a callback
        // that shows the window at the first frame would otherwise keep waiting.
        PostMessageW(_child, frameDrawnMessage, 0, 0);
    }

    std::optional<std::intptr_t> handleWindowMessage(NativeWindow, unsigned, std::uintptr_t, std::intptr_t) override {
        return std::nullopt;
    }

    void reloadSystemFonts() override { record("fonts reloaded"); }

private:
    static LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<StubEngineView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && message == WM_PAINT) {
            // The default handling erases the background with the class brush, which is the whole
            // picture.
            const LRESULT result = DefWindowProcW(window, message, wparam, lparam);
            ValidateRect(window, nullptr);
            PostMessageW(window, frameDrawnMessage, 0, 0);
            return result;
        }
        if (self != nullptr && message == frameDrawnMessage) {
            self->frameDrawn();
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    void frameDrawn() {
        ++_frames;
        // Recorded before the callback runs: if that callback shows a hidden window, frame 1 still
        // reads "hidden" and the frame posted by the following paint reads "visible".
        record("frame " + std::to_string(_frames) + (IsWindowVisible(GetAncestor(_child, GA_ROOT)) ? " visible" : " hidden"));
        // Taken out before the call, so it runs once, and a new callback set from inside it is
        // kept for the next frame.
        if (auto callback = std::exchange(_nextFrame, nullptr)) {
            callback();
        }
        if (_frames == 1 && environmentSet("QUILLBOOK_STUB_CLOSE")) {
            // Posted, not sent: closing destroys the window and with it this view, which must not
            // happen while frameDrawn is still running.
            PostMessageW(GetAncestor(_child, GA_ROOT), WM_CLOSE, 0, 0);
        }
    }

    HWND _child = nullptr;
    int _frames = 0;
    std::function<void()> _nextFrame;
};

}  // namespace

// The caller owns the returned view; the host wraps it in a unique_ptr.
QB_ENGINE_API EngineView* QuillbookEngineNewView() {
    return new StubEngineView();
}

QB_ENGINE_API void QuillbookEngineResyncOutputStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
}
