#pragma once

#include <string_view>

// Server text is parsed only when its nesting stays within this depth: deeper documents are refused
// with a clear failure instead of overflowing the stack in a recursive reader.
inline constexpr int kMaxJsonDepth = 256;

// The deepest nesting of arrays and objects in JSON text (brackets inside strings are skipped). It
// does not validate the text; the parser does that.
int jsonNestingDepth(std::string_view text);

// Whether the text nests no deeper than `maxDepth`.
inline bool jsonDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth) {
    return jsonNestingDepth(text) <= maxDepth;
}
