#pragma once

#include <exception>

// How the application library hears of exceptions that escape event handlers. It stores a function
// of this type, as a quintptr, in the application object's dynamic property named below; the host's
// GuardedApplication calls it with the caught exception. A property instead of a linked symbol,
// because the library is loaded at run time and links nothing of the host.
using EventErrorHook = void (*)(std::exception_ptr error);
inline constexpr char eventErrorHookProperty[] = "quillbookEventErrorHook";
