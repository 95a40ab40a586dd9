#pragma once

#include <string>
#include <vector>

// UTF-16 text as UTF-8; empty for a null or empty text and for one that holds invalid UTF-16 (a lone
// surrogate).
std::string WideToUtf8(const wchar_t* text);

// The arguments after the program path in `commandLine`, split the system's way, as UTF-8; an
// argument that cannot be converted keeps its place as an empty string. Empty when the line cannot
// be split.
std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine);

// The process's own arguments after the program path.
std::vector<std::string> CommandLineArguments();
