#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

// One row of the account screens: an icon (an asset picture or a glyph of the icon font), the title,
// an optional description at the end, the forward arrow, and a thin line under it unless it is the
// last of its group. The whole row is the tap target; with a tap action Tab reaches it, and Enter or
// Space taps it.
class MineTile : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString description = {};
        // "assets/images/..." drawn at 16, or a glyph name of the icon font drawn at 20; empty: none.
        QString assetIcon = {};
        QString glyphIcon = {};
        // A view in place of the description (an avatar).
        QWidget* trailing = nullptr;
        // A view after the icon, before the title (an avatar with a name).
        QWidget* leading = nullptr;
        bool line = true;
        bool arrow = true;
        std::function<void()> onTap = {};
    };

    static constexpr int kHeight = 50;

    explicit MineTile(Options options, QWidget* parent = nullptr);

    const QString& title() const { return _options.title; }
    QString description() const;
    // Runs the tap action (what a click does).
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Options _options;
    QLabel* _description = nullptr;
};

// The user's avatar `side` pixels square with slightly rounded corners; the default avatar while
// `url` is empty or does not load.
QWidget* mineAvatar(const QString& url, int side, double radius);

// A white group of rows with rounded corners on the grey page, as the settings lists show them.
QWidget* mineTileGroup(const QList<QWidget*>& rows, QWidget* parent = nullptr);
