#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

// The content of the font-scale sheet: a card with the "阅读字体" row (the factor as its subtitle and
// a text-format icon drawn at the factor), a slider from 0.7 to 1.5 in steps of 0.1, and two sample
// lines in the article style, which follows the application's factor.
class FontScalePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinFactor = 0.7;
    static constexpr double kMaxFactor = 1.5;
    static constexpr int kSteps = 8;
    static constexpr double kSheetHeight = 230;
    static constexpr double kCardRadius = 12;
    static constexpr int kIconSize = 24;

    // `onChange` runs with every new factor the slider gives.
    FontScalePanel(double factor, std::function<void(double)> onChange, QWidget* parent = nullptr);

    double factor() const { return _factor; }
    QSlider* slider() const { return _slider; }
    QLabel* subtitle() const { return _subtitle; }
    QLabel* icon() const { return _icon; }
    QWidget* card() const { return _card; }

    // "1.2倍" / "1.2 times".
    static QString factorText(double factor);

protected:
    // The sheet opens with the keys on its slider: the first arrow moves it.
    void showEvent(QShowEvent* event) override;

private:
    void _showFactor();

    double _factor;
    std::function<void(double)> _onChange;
    QWidget* _card = nullptr;
    QLabel* _subtitle = nullptr;
    QLabel* _icon = nullptr;
    QSlider* _slider = nullptr;
};
