// The walk's presses on the tabs and chips of a screen, each where it is drawn, as a person clicks
// (the click goes to the control drawn there, not to whatever wraps it): each must take, with a
// change a person sees: the tab shows, the segment or chip is chosen, the row shows the choice.

#include "tests/app/walk/walk_steps.h"

#include "app/page/widgets/charge_kind_colors.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QImage>
#include <QPointer>
#include <QTabBar>

#include <optional>

namespace app_walk {

namespace {

// What the press landed on, for a failure's words.
QString pressWhereDrawn(QWidget* widget, QPoint at = {}) {
    waitForLoadingGone(widget);
    const QString landed = tap_probe::describe(tap_probe::clickAsUser(widget, at));
    settle();
    return landed;
}

// A sheet, page or menu the press opened (a date sheet, a chooser) is closed again by Escape;
// whether one had opened.
bool closeWhatOpened(qsizetype depth, const QString& what) {
    bool opened = false;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        opened = true;
        pressEscape(popup);
        if (QApplication::activePopupWidget() == popup) {
            popup->close();
        }
    }
    if (navigator()->routes().size() > depth) {
        opened = true;
        settle(100);
        pressKey(Qt::Key_Escape);
        waitFor([&] { return navigator()->routes().size() <= depth; }, what + QStringLiteral(" closed by Escape"));
    }
    return opened;
}

// Held so that a press that deletes some of them (a rebuilt row) leaves no dangling ones.
template <typename T>
QList<QPointer<T>> guardedChildren(QWidget* scope) {
    QList<QPointer<T>> out;
    for (T* child : scope->findChildren<T*>()) {
        out.append(child);
    }
    return out;
}

ChargeKindItem* kindChip(QWidget* scope, ChargeKind kind) {
    for (ChargeKindItem* chip : scope->findChildren<ChargeKindItem*>()) {
        if (chip->kind() == kind && chip->isVisible()) {
            return chip;
        }
    }
    return nullptr;
}

}  // namespace

void pressTabsAndChips(QWidget* within, const QString& where) {
    const QPointer<QWidget> scope = within;
    if (scope == nullptr) {
        return;
    }
    const qsizetype depth = navigator()->routes().size();
    // Tab bars: each tab shows, and the first one again.
    for (const QPointer<QTabBar>& bar : guardedChildren<QTabBar>(scope)) {
        if (bar == nullptr || !bar->isVisible() || bar->count() < 2) {
            continue;
        }
        const int was = bar->currentIndex();
        for (int i = 0; i < bar->count() && bar != nullptr; ++i) {
            if (i == bar->currentIndex()) {
                continue;
            }
            pressWhereDrawn(bar, bar->tabRect(i).center());
            if (bar != nullptr && bar->currentIndex() != i) {
                fail(QStringLiteral("%1: tab %2 did not show").arg(where).arg(i));
            }
        }
        if (bar != nullptr && bar->currentIndex() != was) {
            pressWhereDrawn(bar, bar->tabRect(was).center());
        }
    }
    // Segmented strips: each segment is chosen (one that opens a sheet too, once it is closed), then
    // the one chosen before.
    for (const QPointer<QButtonGroup>& group : guardedChildren<QButtonGroup>(scope)) {
        if (group == nullptr) {
            continue;
        }
        const QPointer<QAbstractButton> was = group->checkedButton();
        QList<QPointer<QAbstractButton>> segments;
        for (QAbstractButton* segment : group->buttons()) {
            segments.append(segment);
        }
        for (const QPointer<QAbstractButton>& segment : segments) {
            if (segment == nullptr || !segment->isVisible() || segment->isChecked()) {
                continue;
            }
            const QString text = segment->text();
            const QString landed = pressWhereDrawn(segment);
            closeWhatOpened(depth, where + QStringLiteral(": the sheet of segment ") + text);
            if (segment != nullptr && !segment->isChecked()) {
                fail(QStringLiteral("%1: segment %2 was not chosen (the click landed on %3)").arg(where, text, landed));
            }
        }
        if (was != nullptr && !was->isChecked()) {
            pressWhereDrawn(was);
        }
    }
    // Kind chips: one not chosen is chosen by its press; then the one chosen before (tabs), or the
    // same again, which unchooses it (the filter's chips), leaves them as they were.
    const auto chosenKind = [&]() -> std::optional<ChargeKind> {
        for (const ChargeKind kind : {ChargeKind::expense, ChargeKind::income}) {
            if (const ChargeKindItem* chip = kindChip(scope, kind); chip != nullptr && chip->isSelected()) {
                return kind;
            }
        }
        return std::nullopt;
    };
    const std::optional<ChargeKind> kindBefore = chosenKind();
    for (const ChargeKind kind : {ChargeKind::expense, ChargeKind::income}) {
        ChargeKindItem* chip = kindChip(scope, kind);
        if (chip == nullptr || chip->isSelected()) {
            continue;
        }
        const QString landed = pressWhereDrawn(chip);
        if (scope == nullptr || chosenKind() != kind) {
            fail(QStringLiteral("%1: the %2 chip did not take (the click landed on %3)").arg(where, enumName(kind), landed));
            return;
        }
        ChargeKindItem* back = kindChip(scope, kindBefore.value_or(kind));
        const QString landedBack = back != nullptr ? pressWhereDrawn(back) : QString();
        if (scope == nullptr || chosenKind() != kindBefore) {
            fail(QStringLiteral("%1: the kind chips did not go back (the click landed on %2)").arg(where, landedBack));
            return;
        }
    }
    // Choice chips ("selected" tells their state): the first one not chosen of each kind is pressed,
    // and the screen shows the choice (or the chip opened its chooser). Looked for anew after each
    // press, which may make the chips anew.
    QStringList pressed;
    const auto nextChip = [&]() -> QWidget* {
        for (QWidget* chip : scope->findChildren<QWidget*>()) {
            const QString kindOf = chip->objectName().section(QLatin1Char(':'), 0, 0);
            if (chip->property("selected").isValid() && !chip->property("selected").toBool() && chip->isVisible() &&
                !kindOf.isEmpty() && !pressed.contains(kindOf)) {
                pressed << kindOf;
                return chip;
            }
        }
        return nullptr;
    };
    while (QWidget* chip = scope != nullptr ? nextChip() : nullptr) {
        const QString name = chip->objectName();
        const QImage before = scope->grab().toImage();
        const QString landed = pressWhereDrawn(chip);
        if (!closeWhatOpened(depth, where + QStringLiteral(": the chooser of ") + name)) {
            waitFor([&] { return scope == nullptr || scope->grab().toImage() != before; },
                    QStringLiteral("%1: a change shown by chip %2 (the click landed on %3)").arg(where, name, landed), 2000);
        }
    }
}

}  // namespace app_walk
