/*
 * Stacks the target row and a cancel row in a panel, with a tappable strip beneath, and reports
 * every outcome through the closer. A chosen target submits its method; the other ways out close
 * without a value. The dialog itself keeps no record of the choice.
 */
#include "common/ui/social_share/share_moment_dialog.h"

#include "common/ui/social_share/share_action_page.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/locale/kit_texts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

ShareMomentDialog::ShareMomentDialog(QList<ShareActionItem> items, DialogCloser closer, QWidget* parent)
    : QWidget(parent), _closer(std::move(closer)) {
    setObjectName(QStringLiteral("shareMomentDialog"));
    // Clear around the panel: what shows there is the page below.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stretch takes all surplus height, which holds the panel and the strip at the bottom when
    // the sheet is taller than its content.
    column->addStretch(1);

    auto* panel = new KitPanel(PaletteColor::c_grayF0, 4, this);
    panel->setObjectName(QStringLiteral("sharePanel"));
    _panel = panel;
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    // The handlers capture a copy of the closer rather than the dialog, so they do not depend on
    // `this`.
    const DialogCloser close = _closer;
    _page = new ShareActionPage(std::move(items), [close](ShareMethodEnum method) { close.submit(ShareUrlAction{method}); },
                                panel);
    inner->addWidget(_page);

    auto* cancelLabel = new QLabel(KitText::cancelLower.text());
    cancelLabel->setObjectName(QStringLiteral("shareCancelLabel"));
    cancelLabel->setAlignment(Qt::AlignCenter);
    WidgetStyle::setTextStyle(cancelLabel, TextStyleName::f_b_17_black80);
    auto* cancel = new TapArea(cancelLabel, {.onTap = [close] { close.close(); }, .radius = 4}, panel);
    cancel->setObjectName(QStringLiteral("shareCancel"));
    cancel->setFixedHeight(44);
    cancel->setAccessibleName(cancelLabel->text());
    _cancel = cancel;
    inner->addWidget(cancel);

    auto* holder = new QVBoxLayout;
    holder->setContentsMargins(8, 8, 8, 0);
    holder->addWidget(panel);
    column->addLayout(holder);

    auto* strip = new TapArea(new QWidget, {.onTap = [close] { close.close(); }, .backdrop = true}, this);
    strip->setObjectName(QStringLiteral("shareBottomStrip"));
    strip->setFixedHeight(20);
    _strip = strip;
    column->addWidget(strip);
}

QSize ShareMomentDialog::sizeHint() const {
    // The fixed numbers repeat the holder's top margin, the cancel row and the strip set in the
    // constructor, so both places must change together. With up to six targets this is 8 + 104 +
    // 44 + 20 = 176.
    return {360, 8 + _page->sizeHint().height() + 44 + 20};
}

void ShareMomentDialog::mouseReleaseEvent(QMouseEvent* event) {
    // The clear area above the panel belongs to the page below: a tap there closes the sheet.
    if (event->button() == Qt::LeftButton && !_panel->geometry().contains(event->position().toPoint())) {
        _closer.close();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
