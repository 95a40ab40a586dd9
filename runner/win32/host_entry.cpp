/*
 * Turns the Windows command line into UTF-8 arguments: split first, convert each piece, then drop
 * the program path. A failed split gives an empty list, while a piece that cannot be converted
 * keeps its place as an empty string.
 */
#include "runner/win32/host_entry.h"

#include "runner/core/host_core.h"

#include <windows.h>
#include <shellapi.h>

std::string WideToUtf8(const wchar_t* text) {
    if (text == nullptr) {
        return {};
    }
    // Length -1 counts the terminating null too, hence the subtraction; a failed call returns 0
    // and ends as -1.
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr) - 1;
    if (size <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    const int converted = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(wcslen(text)),
                                              utf8.data(), size, nullptr, nullptr);
    if (converted == 0) {
        return {};
    }
    return utf8;
}

std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine) {
    int count = 0;
    wchar_t** split = CommandLineToArgvW(commandLine, &count);
    if (split == nullptr) {
        return {};
    }
    std::vector<std::string> all;
    all.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        all.push_back(WideToUtf8(split[i]));
    }
    LocalFree(split);
    return host::argumentsAfterProgram(all);
}

std::vector<std::string> CommandLineArguments() {
    return ArgumentsFromCommandLine(GetCommandLineW());
}
