/*
 * Finds the font size at which one line of text fits a box, and keeps the result for painting. The
 * static functions search from scratch; fit() wraps them with a memory of its last input, so
 * repeated calls with the same values cost no measuring. refitOn() supplies the moments to call
 * it, through an event filter on the widget.
 */
#include "common/ui/style/fitted_text.h"

#include "common/utils/theme/text_style.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Whether `text` in `font` at `pixels` fits `width` and `height`.
bool fittedTextFits(const QFont& font, double pixels, const QString& text, double width, double height) {
    QFont sized = font;
    TextStyle::setFontPixelSize(sized, pixels);
    const QFontMetricsF metrics(sized);
    return metrics.horizontalAdvance(text) <= width && metrics.height() <= height;
}

// Runs a widget's refit when the widget is resized or its font changes.
class FittedTextRefit : public QObject {
public:
    // Being a child of the widget, the filter is deleted with it and needs no other owner.
    FittedTextRefit(QWidget* widget, std::function<void()> refit) : QObject(widget), _refit(std::move(refit)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
            _refit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _refit;
};

}  // namespace

void FittedText::refitOn(QWidget* widget, std::function<void()> refit) {
    if (widget == nullptr || !refit) {
        return;
    }
    // This call must come first, since the next line moves the function away.
    refit();
    new FittedTextRefit(widget, std::move(refit));
}

double FittedText::fittedPixelSize(const QFont& font, const QString& text, double width, double leastPixels,
                                   double height) {
    const double own = TextStyle::fontPixelSize(font);
    // A least size above the font's own never enlarges the text: own 12 with least 14 gives 12.
    const double least = std::min(own, leastPixels);
    if (text.isEmpty() || fittedTextFits(font, own, text, width, height)) {
        return own;
    }
    // The steps from the own size down: the largest that fits (a text grows with its size).
    const int steps = int(std::floor((own - least) / kStep));
    int low = 1;  // the first step below the own size
    int high = steps;
    // Testing the smallest size first assures the search below that high fits. Only whole steps
    // count: own 16 and least 12.2 give 7 steps, so the smallest size is 12.5.
    if (high < low || !fittedTextFits(font, own - high * kStep, text, width, height)) {
        return own - std::max(0, high) * kStep;
    }
    // Halves the range, with high always a step that fits. From 20 down to 12 there are 16 steps;
    // if 17.5 is the largest fit, the middles 8, 4, 6 and 5 lead to step 5, and 20 - 2.5 = 17.5.
    while (low < high) {
        const int middle = (low + high) / 2;
        if (fittedTextFits(font, own - middle * kStep, text, width, height)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return own - low * kStep;
}

QFont FittedText::fittedFont(const QFont& font, const QString& text, double width, double leastPixels,
                             double height) {
    QFont fitted = font;
    TextStyle::setFontPixelSize(fitted, fittedPixelSize(font, text, width, leastPixels, height));
    return fitted;
}

bool FittedText::fit(const QFont& font, const QString& text, double width, double height) {
    if (_fittedOnce && font == _base && text == _text && width == _width && height == _height) {
        return false;
    }
    _fittedOnce = true;
    _base = font;
    _text = text;
    _width = width;
    _height = height;
    const QFont before = _fitted;
    _pixels = fittedPixelSize(font, text, width, _least, height);
    _fitted = font;
    TextStyle::setFontPixelSize(_fitted, _pixels);
    // Measured again because the search returns its smallest size even when the text is too wide
    // there.
    _fits = text.isEmpty() || fittedTextFits(font, _pixels, text, width, height);
    // Compares fonts only: a new text that fits at the same size gives false.
    return _fitted != before;
}
