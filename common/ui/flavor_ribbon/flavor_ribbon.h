#pragma once

#include <QWidget>

// A red ribbon across the bottom-start corner of its parent, naming the build flavour. It follows
// the parent's size, stays on top and lets the mouse through.
class FlavorRibbon : public QWidget {
    Q_OBJECT
public:
    FlavorRibbon(const QString& text, QWidget* parent);

    // `root` itself when no ribbon is shown (FlavorConfigUtil::showsBanner); otherwise a new view
    // holding `root` with the ribbon over its bottom-start corner. The returned view takes `root` as
    // its child.
    static QWidget* banner(QWidget* root);

    const QString& text() const { return _text; }
    // How far from the corner, along either edge, the band reaches.
    double cornerReach() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _place();
    // The distance from the corner to the band's middle line, across the diagonal.
    double centreLineDistance() const;

    QString _text;
};
