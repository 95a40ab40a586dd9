#pragma once

#include <QFont>
#include <QString>

#include <functional>

class QWidget;

// One line of text at the largest size that fits a width (and a height, when one is given): from the
// font's own size down to a least size, in steps of half a pixel. A text that does not fit even at the least size keeps that size
// and is the caller's to cut. Widgets keep a FittedText and fit it again when their text, font or
// width changes (set, resize, font change), so painting only reads the fitted font.
class FittedText {
public:
    static constexpr double kStep = 0.5;

    static constexpr double kAnyHeight = 1e9;

    // The largest size in pixels, from `font`'s own down to `leastPixels`, at which `text` is no
    // wider than `width` and its line no higher than `height`.
    static double fittedPixelSize(const QFont& font, const QString& text, double width, double leastPixels,
                                  double height = kAnyHeight);
    // `font` at that size.
    static QFont fittedFont(const QFont& font, const QString& text, double width, double leastPixels,
                            double height = kAnyHeight);

    // Calls `refit` whenever `widget` is resized or its font changes, and once now: how a widget
    // keeps the texts it paints fitted.
    static void refitOn(QWidget* widget, std::function<void()> refit);

    explicit FittedText(double leastPixels = 4) : _least(leastPixels) {}

    // Fits `text` in `font` into `width` again when any of them changed since the last fit; whether
    // the fitted font changed (a reason to repaint or lay out again).
    bool fit(const QFont& font, const QString& text, double width, double height = kAnyHeight);

    const QString& text() const { return _text; }
    // The font the text fits at (the base font before the first fit).
    const QFont& font() const { return _fitted; }
    double pixelSize() const { return _pixels; }
    double leastPixels() const { return _least; }
    // Whether the text fits its width at the fitted size (false: it must be cut).
    bool fits() const { return _fits; }

private:
    double _least;
    QFont _base;
    QString _text;
    double _width = -1;
    double _height = -1;
    QFont _fitted;
    double _pixels = 0;
    bool _fits = true;
    bool _fittedOnce = false;
};
