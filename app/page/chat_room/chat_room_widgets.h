#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ChatMessageListView;
class QLabel;

// A widget that reports a release of the left button, and Enter or Space while it has the focus.
class RoomTapArea : public QWidget {
public:
    explicit RoomTapArea(std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    // Tab reaches it; the keyboard's ring follows its shape (`radius` as FocusRing::setShape).
    void takeKeys(double radius);
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> _onTap;
};

// The app bar's "more" action: three dots, 24 px, with 8 px on either side.
class RoomMoreButton : public RoomTapArea {
public:
    explicit RoomMoreButton(std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The time-zone strip: the warning in blue, a chevron, a thin line along the bottom.
class RoomTimeZoneStrip : public RoomTapArea {
public:
    explicit RoomTimeZoneStrip(std::function<void()> onTap, QWidget* parent = nullptr);

    // The warning, on one line, cut with an ellipsis where the strip is too narrow for it.
    void setWarning(const QString& warning);
    const QString& warning() const { return _warning; }
    QLabel* label() const { return _label; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _fit();

    QLabel* _label;
    QString _warning;
};

// The area of the messages: the list filling it and the jumper above it.
class RoomMessageArea : public QWidget {
public:
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The pill that jumps to the first unread message: 30 high, white, rounded on the left, showing
// "<n>条新消息" in the language of the page it is on (read when it is drawn or measured, once it is
// on its page).
class RoomJumper : public RoomTapArea {
public:
    explicit RoomJumper(std::function<void()> onTap, QWidget* parent = nullptr);

    int count = 0;
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

