#pragma once

#include <QWidget>

// The "DEBUG" band across the top-end corner of its parent in a build with assertions, unless the
// environment hides the debug configuration. It follows the parent's size, stays on top and lets
// the mouse through.
class DebugBanner : public QWidget {
    Q_OBJECT
public:
    explicit DebugBanner(QWidget* parent);

    // Whether a banner belongs on the application: a build with assertions and the debug
    // configuration not hidden.
    static bool shown();
    // A banner over `root` when `shown()`; nothing otherwise.
    static void addTo(QWidget* root);

    static constexpr int kSide = 56;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _place();
};
