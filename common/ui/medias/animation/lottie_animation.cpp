/*
 * Loads Lottie JSON into an rlottie animation and renders single frames from it into a QImage.
 * Plain bytes go straight to fromJson(), zipped ones first pass through LottieArchive. fromJson()
 * checks the size, parses, empties file references, and only then gives rlottie the re-serialised
 * text, so the library sees the cleaned document and not the input. Size, frame count and rate are
 * copied out at load; render() is what uses the library afterwards.
 */
#include "common/ui/medias/animation/lottie_animation.h"

#include "common/ui/medias/animation/lottie_archive.h"

#include <QAtomicInteger>

#include <nlohmann/json.hpp>
#include <rlottie.h>

#include <cmath>

namespace {

void animationFailure(QString* error, const QString& reason) {
    if (error != nullptr) {
        *error = reason;
    }
}

// Picture assets are kept only when embedded ("data:" addresses); file references are emptied.
void dropFileReferences(nlohmann::ordered_json& root) {
    auto assets = root.find("assets");
    if (assets == root.end() || !assets->is_array()) {
        return;
    }
    for (auto& asset : *assets) {
        if (!asset.is_object()) {
            continue;
        }
        auto p = asset.find("p");
        if (p == asset.end()) {
            continue;
        }
        // Searching backwards from position 0 tests only the start, so this is a prefix check that
        // does not scan a long embedded picture.
        const bool embedded = p->is_string() && p->get<std::string>().rfind("data:", 0) == 0;
        if (!embedded) {
            asset["p"] = "";
            asset["u"] = "";
        }
    }
}

}  // namespace

// Defined here because the header only forward-declares rlottie::Animation, and unique_ptr needs
// the complete type to delete it.
LottieAnimation::~LottieAnimation() = default;

std::shared_ptr<LottieAnimation> LottieAnimation::fromJson(const QByteArray& json, QString* error) {
    if (json.size() > maxJsonBytes) {
        animationFailure(error, QStringLiteral("animation text over the cap"));
        return nullptr;
    }
    // Key order kept: the parser expects a shape's type before its other members.
    nlohmann::ordered_json root = nlohmann::ordered_json::parse(json.constBegin(), json.constEnd(), nullptr, false);
    // Parsing runs with exceptions off, so bad text shows up as a discarded value here.
    if (root.is_discarded() || !root.is_object() || !root.contains("layers")) {
        animationFailure(error, QStringLiteral("not an animation"));
        return nullptr;
    }
    dropFileReferences(root);
    // Each animation gets a key of its own: the library's model cache is off for it anyway.
    static QAtomicInteger<int> serial = 0;
    const std::string key = "qb_animation_" + std::to_string(serial.fetchAndAddRelaxed(1));
    std::unique_ptr<rlottie::Animation> animation = rlottie::Animation::loadFromData(root.dump(), key, "", false);
    if (!animation || animation->totalFrame() == 0) {
        animationFailure(error, QStringLiteral("the animation does not load"));
        return nullptr;
    }
    std::shared_ptr<LottieAnimation> out(new LottieAnimation());
    size_t width = 0;
    size_t height = 0;
    animation->size(width, height);
    out->_frames = static_cast<int>(animation->totalFrame());
    // A rate of zero or less becomes 30, because LottieView divides by it.
    out->_frameRate = animation->frameRate() > 0 ? animation->frameRate() : 30.0;
    out->_size = QSize(static_cast<int>(width), static_cast<int>(height));
    out->_animation = std::move(animation);
    return out;
}

std::shared_ptr<LottieAnimation> LottieAnimation::fromFileBytes(const QByteArray& bytes, QString* error) {
    if (LottieArchive::isZip(bytes)) {
        // On failure the archive has already put its reason in error.
        const std::optional<QByteArray> json = LottieArchive::animationJson(bytes, error);
        return json ? fromJson(*json, error) : nullptr;
    }
    return fromJson(bytes, error);
}

int LottieAnimation::durationMs() const {
    return _frameRate > 0 ? static_cast<int>(std::lround(_frames * 1000.0 / _frameRate)) : 0;
}

QImage LottieAnimation::render(int frame, QSize pixels) const {
    if (!_animation || pixels.isEmpty()) {
        return {};
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The % operator keeps the sign, hence the second step: with 60 frames, -1 becomes 59 and 61
    // becomes 1.
    const int wrapped = _frames > 0 ? ((frame % _frames) + _frames) % _frames : 0;
    // The surface draws directly into the image's memory, so image must stay alive and unshared
    // until renderSync() returns.
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), static_cast<size_t>(image.width()),
                             static_cast<size_t>(image.height()), static_cast<size_t>(image.bytesPerLine()));
    _animation->renderSync(static_cast<size_t>(wrapped), surface, true);
    return image;
}
