#pragma once

#include <QByteArray>

#include <cstdint>
#include <span>

// Whether two byte arrays are the same array, or have the same length and the same bytes. Compares
// eight bytes at a time: it runs over whole picked files (tens of megabytes) to find duplicates.
bool compareUint8List(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
bool compareUint8List(const QByteArray& a, const QByteArray& b);
