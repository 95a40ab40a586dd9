#pragma once

#include "app/page/mine/mine_page_frame.h"

#include <QPropertyAnimation>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

// An empty scrolling column ("/setting/frag_test_page").
class FragTestPage : public MinePageFrame {
    Q_OBJECT
public:
    explicit FragTestPage(QWidget* parent = nullptr);

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* column) override;
};

// A column with one button that does nothing ("/setting/pellam_test_page").
class PellamTestPage : public MinePageFrame {
    Q_OBJECT
public:
    explicit PellamTestPage(QWidget* parent = nullptr);

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* column) override;
};

// A chat-style list that keeps the rows on screen where they are when rows arrive above them
// ("/setting/test_scroll_page"). Scrolling to the end, or pulling up there, loads ten more after a
// second; the bottom bar inserts one at the top; the badge inserts "新消息" after the 77th test row
// and scrolls to it.
class TestScrollPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLoadDelayMs = 1000;
    static constexpr int kLoadCount = 10;
    static constexpr int kBadgeScrollMs = 300;

    explicit TestScrollPage(QWidget* parent = nullptr);

    const QStringList& items() const { return _items; }
    QScrollArea* list() const { return _scroll; }
    QLabel* badge() const { return _badge; }
    QPushButton* submitButton() const { return _submit; }
    // The row of item `index`.
    QWidget* row(int index) const;

    // The ten rows of a load, now.
    void loadMore();
    void insertAtTop();
    void tapBadge();

    // "列表项测试数据" followed by `number`.
    static QString itemText(int number);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A wheel turn down or an upward drag on the rows at their end asks for more.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Starts the load's wait unless one waits already.
    void _askForMore();
    // Inserts `text` at `index`; rows above the visible ones move the scroll by their height, so
    // the visible rows stay in place.
    void insert(int index, const QString& text);
    QWidget* makeRow(const QString& text);
    void _showDividers();
    void placeBadge();

    QStringList _items;
    QScrollArea* _scroll = nullptr;
    // The badge's scroll to its row, drawn over a short while.
    QPropertyAnimation* _scrollTo = nullptr;
    QWidget* _column = nullptr;
    QLabel* _badge = nullptr;
    QPushButton* _submit = nullptr;
    QTimer* _loadTimer = nullptr;
    // Where a press on the rows began, while it may still become a pull.
    std::optional<qreal> _pullFrom;
};
