/*
 * Compares two byte ranges for equality, cheapest tests first: same memory, then length, then
 * content in words and a byte-wise tail. Two empty ranges are equal.
 */
#include "common/utils/media/byte_compare.h"

#include <cstring>

bool compareUint8List(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.data() == b.data() && a.size() == b.size()) {
        return true;
    }
    if (a.size() != b.size()) {
        return false;
    }
    const std::size_t words = a.size() / 8;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t x;
        std::uint64_t y;
        // memcpy reads the word without requiring the data to be aligned to eight bytes.
        std::memcpy(&x, a.data() + i * 8, 8);
        std::memcpy(&y, b.data() + i * 8, 8);
        if (x != y) {
            return false;
        }
    }
    // Compares the bytes left after the last whole word: for 20 bytes, two words cover 0-15 and
    // this loop covers 16-19.
    for (std::size_t i = words * 8; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

bool compareUint8List(const QByteArray& a, const QByteArray& b) {
    auto bytes = [](const QByteArray& array) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(array.constData()),
                                             static_cast<std::size_t>(array.size()));
    };
    return compareUint8List(bytes(a), bytes(b));
}
