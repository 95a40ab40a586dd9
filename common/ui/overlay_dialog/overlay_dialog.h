#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class AppTheme;
class ClockAnimation;
class ClockTimer;

// How an overlay dialog enters and leaves: the edge that moves and its positions for the actions
// none, enter and leave (W, H the window; w, h the panel).
enum class OverlayDialogAnimation {
    none,             // shown as built, unplaced and unanimated
    topCenterTop,     // top: -h, (H - h) / 2, -h
    topCenterBottom,  // top: -h, (H - h) / 2, H
    bottomCenterTop,  // top: H, (H - h) / 2, -h
    leftCenterRight,  // left: -w, (W - w) / 2, W
    fadeInOut,        // opacity: 0, 1, 0
};

// The phase of an overlay dialog.
enum class OverlayDialogAction { none, enter, leave };

// A small timed panel in the top-most layer of the window, above every route, without a route of
// its own. Once shown, a tick every 100 ms counts the show time down: the first tick with more than
// (show time - animation time) left makes it enter; with auto-close it leaves when the count reaches
// 0. Leaving takes the animation time, after which the panel is removed. The caller keeps the
// dialog; the manager holds it while it is shown.
class OverlayDialog : public QObject {
    Q_OBJECT
public:
    using ContentBuilder = std::function<QList<QWidget*>(AppTheme* theme, OverlayDialog* dialog)>;

    struct Options {
        // Where the content sits in the panel box; top centre when absent.
        std::optional<Qt::Alignment> alignment = std::nullopt;
        bool autoClose = true;
        // The panel box's colour; when given the box also casts a shadow.
        std::optional<QColor> backgroundColor = std::nullopt;
        // True: no barrier, the page below stays usable and the content shows bare. False: a
        // transparent barrier over the window closes the dialog when tapped, and a box holds the
        // content.
        bool barrierPageClickable = false;
    };

    static constexpr int kTickMs = 100;

    OverlayDialog(OverlayDialogAnimation animation, int animationMs, int showMs, ContentBuilder builder, double height,
                  double width, Options options, QObject* parent = nullptr);
    OverlayDialog(OverlayDialogAnimation animation, int animationMs, int showMs, ContentBuilder builder, double height,
                  double width, QObject* parent = nullptr)
        : OverlayDialog(animation, animationMs, showMs, std::move(builder), height, width, Options{}, parent) {}
    ~OverlayDialog() override;

    OverlayDialogAnimation animation() const { return _animation; }
    int animationMs() const { return _animationMs; }
    int showMs() const { return _showMs; }
    const Options& options() const { return _options; }
    double width() const { return _width; }
    double dialogHeight() const { return _dialogHeight; }

    OverlayDialogAction action() const { return _action; }
    // Time left; the show time until the dialog is first shown.
    int countDownMs() const { return _countDownMs.value_or(_showMs); }
    // The panel on the window while it is shown or leaving; null before and after.
    QWidget* entry() const { return _entry; }
    // The box or bare content that moves.
    QWidget* panel() const { return _panel; }
    bool isTicking() const;

    // The element of a list of three positions (none, enter, leave) for the current action.
    double actionPos(const std::array<double, 3>& positions) const;
    // Where the panel's moving edge or opacity is for `action` in a window of `area`: the panel's
    // rectangle (animations 1-4, and the centred rectangle of the others) and its opacity.
    QRectF panelRect(QSizeF area, OverlayDialogAction action) const;
    double panelOpacity(OverlayDialogAction action) const;
    // The room the panel keeps around its box for the box's shadow (none without a box colour, and
    // for the bare content of a dialog without a barrier).
    QMargins shadowRoom() const;

Q_SIGNALS:
    void actionChanged(OverlayDialogAction action);
    // The panel has left the window.
    void removed();

private:
    friend class OverlayDialogManager;
    class Entry;

    void _show(QWidget* window);
    void _hide();
    void _tick();
    void _setAction(OverlayDialogAction action);
    void _remove();
    QWidget* _buildPanel(QWidget* parent);
    void _place(bool animate);

    OverlayDialogAnimation _animation;
    int _animationMs;
    int _showMs;
    ContentBuilder _builder;
    double _width;
    double _dialogHeight;
    Options _options;
    std::optional<int> _countDownMs;
    OverlayDialogAction _action = OverlayDialogAction::none;
    QPointer<ClockTimer> _timer;
    QPointer<QWidget> _entry;
    QPointer<QWidget> _panel;
    ClockAnimation* _movement;
    int _generation = 0;
};

// Keeps the overlay dialogs that are shown, most recent first, so that at most one is visible.
class OverlayDialogManager {
public:
    // Hides every shown dialog, then shows `dialog` on `context`'s window (the main window when null).
    static void show(OverlayDialog* dialog, QWidget* context = nullptr);
    // Hides `dialog` and lets it go.
    static void hide(OverlayDialog* dialog);
    // Hides every shown dialog, in queue order, and empties the queue.
    static void hideAll();
    static QList<OverlayDialog*> layers();
};
