#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace rlottie {
class Animation;
}

// A vector animation (Lottie JSON) ready to draw frame by frame.
//
// The JSON may come from the web: picture layers that point at files ("u" + "p" outside a data
// address) are cut off before it is parsed, so an animation never makes the program open a local
// file, and the text is capped in size.
class LottieAnimation {
public:
    static constexpr qint64 maxJsonBytes = 16LL * 1024 * 1024;

    ~LottieAnimation();
    LottieAnimation(const LottieAnimation&) = delete;
    LottieAnimation& operator=(const LottieAnimation&) = delete;

    // From Lottie JSON. None (reason in `error`) when it does not parse.
    static std::shared_ptr<LottieAnimation> fromJson(const QByteArray& json, QString* error = nullptr);
    // From a file's bytes: a zip archive is opened in memory (LottieArchive), anything else is
    // taken as JSON.
    static std::shared_ptr<LottieAnimation> fromFileBytes(const QByteArray& bytes, QString* error = nullptr);

    int frameCount() const { return _frames; }
    double frameRate() const { return _frameRate; }
    // Length of one pass in milliseconds.
    int durationMs() const;
    // The animation's own size.
    QSize size() const { return _size; }

    // Frame `frame` (wrapped into range) drawn into `pixels`, proportions kept and centred.
    QImage render(int frame, QSize pixels) const;

private:
    LottieAnimation() = default;

    std::unique_ptr<rlottie::Animation> _animation;
    int _frames = 0;
    double _frameRate = 0;
    QSize _size;
};
