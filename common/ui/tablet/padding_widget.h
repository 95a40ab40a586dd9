#pragma once

#include "common/utils/runtime/rx.h"
#include "common/utils/theme/text_styles.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// The layout rule for wide windows: in the tablet UI mode (a tablet, or any desktop, whose window is
// not taller than wide) page content is held to a centred column at most 900 pixels wide and dialogs
// keep wider side margins.

// What part of a screen gets the side margins.
enum class TabletPaddingMode {
    none,  // no margins (not in the tablet UI mode)
    page,  // the whole page frame, app bar included, is held to the column
    body,  // only the body is; the app bar spans the window
};

class TabletLayout {
public:
    static constexpr int kMaxContentWidth = 900;
    static constexpr int kDialogMinPadding = 30;

    // Whether `view`'s window is in the tablet UI mode (the active window when null).
    static bool isTabletUIMode(const QWidget* view = nullptr);
    // The mode a page frame gets: none outside the tablet UI mode; in it, page when the window is
    // more than 1.6 times as wide as high, else body.
    static TabletPaddingMode paddingMode(QSize window, bool tabletUi);
    // The side margin of content in `availableWidth`: (available - 900) / 2 in the tablet UI mode
    // when that is above 0, else 0.
    static int sideMargin(int availableWidth, bool tabletUi);
    // The side margin of dialogs: max(30, width / 6) in the tablet UI mode, else 30.
    static double dialogWidthPaddingSize(double windowWidth, bool tabletUi);
};

// The screen a view's layout measures itself against: the window `context` is shown in (on a phone
// the application's window is the screen; on the desktop it is what the application has of it). A
// view not placed in a window yet measures the application's active or first shown window; without
// any window, the primary screen's available area.
QSize screenSizeOf(const QWidget* context);

// The side margin of dialogs for `context`'s window.
double dialogWidthPaddingSize(const QWidget* context);
// The window width minus twice that margin.
double dialogWidth(const QWidget* context);

// Holds its child to the centred column while its window is in the tablet UI mode; the margins are
// worked out from the width it gets each time it is laid out, filled with `color` when given.
class TabletPadding : public QWidget {
    Q_OBJECT
public:
    explicit TabletPadding(QWidget* child, std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    int margin() const { return _margin; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _child;
    std::optional<QColor> _color;
    int _margin = 0;
};

// `child` held to the centred column (see TabletPadding).
QWidget* wrapTabletPadding(QWidget* child, std::optional<QColor> color = std::nullopt);

// The page frame of a screen: the app bar on top, the body below, on `backgroundColor` (c_background
// by default), the body under the app bar when `extendBodyBehindAppBar`. In the tablet UI mode the
// whole frame (page mode) or the body alone (body mode) is held to the centred column; the mode is
// chosen again whenever the window changes shape.
class PageFrame : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QColor> backgroundColor = std::nullopt;
        bool extendBodyBehindAppBar = false;
    };

    PageFrame(QWidget* appBar, QWidget* body, Options options, QWidget* parent = nullptr);

    TabletPaddingMode mode() const { return _mode; }
    QWidget* appBar() const { return _appBar; }
    QWidget* body() const { return _body; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _appBar;
    QWidget* _body;
    Options _options;
    TabletPaddingMode _mode = TabletPaddingMode::none;
};

QWidget* wrapScaffold(QWidget* appBar, QWidget* body, PageFrame::Options options = {});

// An empty box as high as the window's bottom safe-area inset (none on the desktop), for the end of
// a screen's column.
QWidget* bottomPaddingWidget(const QWidget* context = nullptr);

// A chip 26 pixels high with corner radius 13 and 12 pixels of room left and right, as wide as its
// label: filled with `color` and the label in `style` while the value is true, c_grayF0 and
// f_14_black60 while false. A tap runs the action in both states.
class ButtonWithPadding : public QWidget {
    Q_OBJECT
public:
    ButtonWithPadding(QColor color, Rx<bool>& value, QString label, std::function<void()> onTap, TextStyleName style,
                      QWidget* parent = nullptr);

    QSize sizeHint() const override;
    const QString& label() const { return _label; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
    Rx<bool>& _value;
    QString _label;
    std::function<void()> _onTap;
    TextStyleName _style;
};
