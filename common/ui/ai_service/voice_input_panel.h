#pragma once

#include "common/utils/runtime/rx.h"
#include "common/utils/theme/style_names.h"
#include "common/utils/theme/text_styles.h"
#include "common/utils/theme/text_util.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class UrlImage;
class VoiceVolumeBar;

// What a listening panel shows besides its text: each part only when given.
struct VoiceInputOptions {
    std::optional<StyledText> hintText{};
    // Remaining seconds as the caller words them.
    Rx<QString>* timeProgress = nullptr;
    // 0..1.
    Rx<double>* volume = nullptr;
    TextStyleName textStyle = TextStyleName::f_15_black80;
    TextStyleName titleStyle = TextStyleName::f_17_black80;
};

// The content of the listening panel: on a white rounded card with its shadow, the title (with the
// volume bar beside it), the animation, the live text, the countdown and the hint. It follows the reactive
// values it was given; the caller keeps them alive while the panel is shown.
class VoiceInputPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 5;
    static constexpr int radius = 10;
    static constexpr int animationMargin = 15;
    static constexpr int animationSide = 60;
    static constexpr int gap = 5;

    VoiceInputPanel(Rx<QString>& text, const QString& title, const QString& animationAsset,
                    const VoiceInputOptions& options, QSize size, QWidget* parent = nullptr);

    // The room at the sides and at the bottom where the card's shadow shows.
    static constexpr int shadowSide = 3;
    static constexpr int shadowBottom = 6;

    // The white card: the panel less the room of its shadow.
    QRectF cardRect() const;

    QLabel* titleLabel() const { return _title; }
    QLabel* textLabel() const { return _text; }
    QLabel* countdownLabel() const { return _countdown; }
    QLabel* hintLabel() const { return _hint; }
    VoiceVolumeBar* volumeBar() const { return _volumeBar; }
    // The animation file through the image view, 60 x 60.
    UrlImage* animation() const { return _animation; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _refresh();

    QPointer<Rx<QString>> _textValue;
    QPointer<Rx<QString>> _timeProgress;
    QPointer<Rx<double>> _volume;
    QLabel* _title = nullptr;
    QLabel* _text = nullptr;
    QLabel* _countdown = nullptr;
    QLabel* _hint = nullptr;
    VoiceVolumeBar* _volumeBar = nullptr;
    UrlImage* _animation = nullptr;
};
