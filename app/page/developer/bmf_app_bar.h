#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// The line under the location demos' app bar: one pixel high, drawn as a white line of no height
// (so only the bar's colour shows).
class BMFAppBarBottom : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 1;

    explicit BMFAppBarBottom(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The location demos' own app bar: the title in white, 20 pt bold, on 0xFF1F2131 without shadow;
// with the back button, a white back arrow at the start that runs the back action.
class BMFAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr QRgb kBackground = 0xFF1F2131;

    BMFAppBar(const QString& title, bool showBack, std::function<void()> onBack = {}, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return _title; }
    // Null without the back button.
    QToolButton* backButton() const { return _back; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _title = nullptr;
    QToolButton* _back = nullptr;
};
