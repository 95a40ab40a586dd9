#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The frame the ledger pages share: the page filled with one colour, the app bar, and under it one
// scrolling column (in `background` too) the page fills.
class LedgerPageFrame {
public:
    struct Parts {
        QVBoxLayout* root = nullptr;    // the page's own column: app bar, scroll area
        QScrollArea* scroll = nullptr;
        QVBoxLayout* column = nullptr;  // inside the scroll area
    };

    // `actions` go to the app bar's end; `leading` (may be null) replaces its back button.
    static Parts build(QWidget* page, const QString& title, const QColor& background, QList<QWidget*> actions = {},
                       QWidget* leading = nullptr);
    // A text button of the app bar in the primary colour.
    static QPushButton* textAction(const QString& text, const QString& objectName, std::function<void()> onClick,
                                   QWidget* parent);
    // The picker lists' column: a box for the favourite rows, a divider, a box for the list, then
    // the stretch under them. Answers the two boxes.
    static std::pair<QVBoxLayout*, QVBoxLayout*> favouritesAndList(QVBoxLayout* column, const QColor& divider);
    // Takes every item out of `box`; widgets are hidden at once and deleted later (a tap may be
    // running inside one of them).
    static void clear(QVBoxLayout* box);
};
