#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cmath>
#include <numbers>

// 16 kHz mono signed 16-bit little-endian audio made in the test.
namespace pcm {

constexpr int sampleRate = 16000;

inline void appendSample(QByteArray& out, int value) {
    const auto v = static_cast<quint16>(static_cast<qint16>(value));
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

// A sine tone of `hz` whose peak is `peak` (0..32767).
inline QByteArray tone(double hz, double peak, int ms) {
    QByteArray out;
    const int samples = sampleRate * ms / 1000;
    for (int i = 0; i < samples; ++i) {
        appendSample(out, static_cast<int>(std::lround(peak * std::sin(2 * std::numbers::pi * hz * i / sampleRate))));
    }
    return out;
}

inline QByteArray silence(int ms) {
    return QByteArray(sampleRate * ms / 1000 * 2, '\0');
}

// Every sample the same value.
inline QByteArray constant(int value, int samples) {
    QByteArray out;
    for (int i = 0; i < samples; ++i) {
        appendSample(out, value);
    }
    return out;
}

}  // namespace pcm
