// quillbook.exe: the Windows host. Prepares the process (console, COM), builds the engine's start-up
// record, opens the main window and runs the message loop until it closes.
#include "runner/core/host_core.h"
#include "runner/win32/engine_embedding.h"
#include "runner/win32/host_entry.h"
#include "runner/win32/host_window.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace {

void OpenDebugConsole() {
    if (!AllocConsole()) {
        return;
    }
    FILE* stream = nullptr;
    if (freopen_s(&stream, "CONOUT$", "w", stdout) != 0) {
        _dup2(_fileno(stdout), 1);
    }
    if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0) {
        _dup2(_fileno(stdout), 2);
    }
    std::ios::sync_with_stdio();
    QuillbookEngineResyncOutputStreams();
}

// The folder of the executable itself (never the working directory).
std::filesystem::path ExecutableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return std::filesystem::path(path).parent_path();
}

int RunHost() {
    const EngineProject project = host::makeEngineProject(ExecutableFolder(), CommandLineArguments());
    HostWindow window(project, [] { return std::unique_ptr<EngineView>(QuillbookEngineNewView()); });
    const host::WindowGeometry& geometry = host::mainWindowGeometry;
    if (!window.CreateTopLevel(L"quillbook", {geometry.x, geometry.y}, {geometry.width, geometry.height})) {
        std::fprintf(stderr, "quillbook: the main window could not be created\n");
        return 1;
    }
    window.SetQuitWhenClosed(true);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
        OpenDebugConsole();
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Departure: the window and its engine are released before CoUninitialize, not after it: their COM objects
    // would then be freed too late.
    const int exitCode = RunHost();
    if (exitCode == 0) {
        CoUninitialize();
    }
    return exitCode;
}
