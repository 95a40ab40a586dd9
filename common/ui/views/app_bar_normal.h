#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// The app bar of almost every screen: 56 pixels high, no shadow, a centred title in f_17_black80 (or
// a view of the caller's), a back chevron at the start and the caller's actions at the end, with a
// one-pixel c_grayDE line along its bottom. The background is c_appBar_bg unless given.
class AppBarNormal : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<QWidget*> actions = {};
        std::optional<QColor> backgroundColor = std::nullopt;
        // A view in place of the back button.
        QWidget* leading = nullptr;
        // The back button's action; by default the loading overlay closes and the screen is left.
        std::function<void()> onPressed = {};
        // False: nothing at the start, whatever `leading` is.
        bool showLeading = true;
        // A view in place of the title text.
        QWidget* title = nullptr;
        int titleSpacing = 16;
    };

    static constexpr int kHeight = 56;
    static constexpr int kLeadingWidth = 56;

    AppBarNormal(QString title, Options options, QWidget* parent = nullptr);
    explicit AppBarNormal(QString title, QWidget* parent = nullptr) : AppBarNormal(std::move(title), Options{}, parent) {}

    QWidget* leadingView() const { return _leading; }
    // Shows or hides the leading view (the back button) where it stands; the title is centred again.
    // A bar made without one has nothing to show.
    void setLeadingShown(bool shown);
    bool leadingShown() const { return _leading != nullptr && !_leading->isHidden(); }
    QWidget* titleView() const { return _title; }
    const QList<QWidget*>& actions() const { return _actions; }
    QSize sizeHint() const override;

    // What the back button does without an action of the caller's.
    static void defaultBack();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A title or an action whose size hint changed (new text, its style applied) is placed again.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _layout();

    std::optional<QColor> _background;
    QWidget* _leading = nullptr;
    QWidget* _title = nullptr;
    QList<QWidget*> _actions;
    int _titleSpacing;
};
