#pragma once

#include "app/core/network_api/charge/chat_enums.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// How a chart section shows its data.
enum class StatisticsDataViewMode { chart, table };

// The small glyph-and-text button of a section's title bar (mode switches): the glyph at 16 pixels,
// 2 pixels of room, the text at 12, both in dark grey.
class IconTextSwitcher : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSwitcherHeight = 48;

    IconTextSwitcher(QString glyph, QString text, std::function<void()> onTap, QWidget* parent = nullptr);

    const QString& text() const { return _text; }
    void setContent(QString glyph, QString text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString _glyph;
    QString _text;
    std::function<void()> _onTap;
};

// The expense and income buttons of a title bar. The single form keeps exactly one kind selected;
// the set form one or both (the only selected kind stays selected when tapped). The selected list
// keeps the order in which kinds were chosen.
class ChargeKindSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 26;

    // `names` replaces the catalogue's "支出" / "收入" for the kinds it holds.
    static ChargeKindSelector* single(ChargeKind selected, QMap<ChargeKind, QString> names = {});
    static ChargeKindSelector* set(QList<ChargeKind> selected);

    const QList<ChargeKind>& selected() const { return _selected; }
    bool isSelected(ChargeKind kind) const { return _selected.contains(kind); }
    QString textOf(ChargeKind kind) const;
    // What a tap on the kind's button does.
    void tap(ChargeKind kind);
    // The button of `kind`, in the selector's coordinates.
    QRect buttonRect(ChargeKind kind) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ChargeKindSelector(bool multiple, QList<ChargeKind> selected, QMap<ChargeKind, QString> names);
    int _buttonWidth(ChargeKind kind) const;

    bool _multiple;
    QList<ChargeKind> _selected;
    QMap<ChargeKind, QString> _names;
};

// The frame of one chart section: a box with rounded corners and a thin border in the frame colour,
// a title bar 40 high (the title, the section's own controls, then the chart/table switch), and
// 8 pixels below it the chart or the table. The body is built by the section's builders when shown
// and built anew on `rebuildBody` (a new kind, say).
class ChartSectionFrame : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*()>;

    static constexpr int kTitleHeight = 40;
    static constexpr int kRadius = 8;

    ChartSectionFrame(QString title, Builder chart, Builder table, QWidget* parent = nullptr);

    // Controls placed between the title and the mode switch, in order.
    void setActions(const QList<QWidget*>& actions);
    StatisticsDataViewMode mode() const { return _mode; }
    // The next mode of [chart, table], wrapping: what the switch does.
    void toggleMode();
    void setMode(StatisticsDataViewMode mode);
    void rebuildBody();
    QWidget* body() const { return _body; }
    QLabel* titleLabel() const { return _title; }
    IconTextSwitcher* modeSwitch() const { return _switch; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _styleTitle();

    Builder _chart;
    Builder _table;
    StatisticsDataViewMode _mode = StatisticsDataViewMode::chart;
    QLabel* _title = nullptr;
    QHBoxLayout* _bar = nullptr;
    QVBoxLayout* _column = nullptr;
    IconTextSwitcher* _switch = nullptr;
    QWidget* _body = nullptr;
    QList<QWidget*> _actions;
};
