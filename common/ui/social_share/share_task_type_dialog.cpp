/*
 * Offers a list of share types as rows in one panel, with a cancel panel below, and turns the
 * answer into an optional type. `showShareTaskTypeDialog` puts the widget into a bottom dialog and
 * waits; the rows and the cancel button answer through the closer from the dialog's context, and
 * that answer is what the wait gives back.
 */
#include "common/ui/social_share/share_task_type_dialog.h"

#include "common/ui/dialog/show_dialog.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/ui/widget_style/widget_style.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QLabel* taskTypeLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    WidgetStyle::setTextStyle(label, TextStyleName::f_17_black80);
    return label;
}

}  // namespace

ShareTaskTypeDialog::ShareTaskTypeDialog(QList<ShareTypeItem> items, DialogCloser closer, QWidget* parent)
    : QWidget(parent), _closer(std::move(closer)) {
    setObjectName(QStringLiteral("shareTaskTypeDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 20);
    column->setSpacing(0);
    // The panels sit at the bottom of whatever height the sheet gets.
    column->addStretch(1);

    auto* panel = new KitPanel(PaletteColor::c_bg_white, 10, this);
    panel->setObjectName(QStringLiteral("shareTypePanel"));
    _panel = panel;
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const DialogCloser close = _closer;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ShareTypeItem& item = items.at(i);
        auto* line = new KitPanel(std::nullopt);
        // Lines only separate rows: three items get two lines, and a single item gets none.
        if (i + 1 < items.size()) {
            line->setBottomLine(PaletteColor::c_grayDE);
        }
        auto* lineLayout = new QVBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->addWidget(taskTypeLabel(item.label));
        // `item` refers into the constructor's own list, which is gone by the time a row is
        // tapped, so the handler keeps a copy of the type.
        const ShareTypeEnum type = item.type;
        auto* row = new TapArea(line, {.onTap = [close, type] { close.submit(type); }, .radius = 10}, panel);
        row->setFixedHeight(kRowHeight);
        row->setAccessibleName(item.label);
        rows->addWidget(row);
        _rows.append(row);
    }
    column->addWidget(panel);
    column->addSpacing(6);

    auto* cancelPanel = new KitPanel(PaletteColor::c_bg_white, 10, this);
    auto* cancelLayout = new QVBoxLayout(cancelPanel);
    cancelLayout->setContentsMargins(0, 0, 0, 0);
    auto* cancelLabel = taskTypeLabel(KitText::cancelLower.text());
    auto* cancel = new TapArea(cancelLabel, {.onTap = [close] { close.close(); }, .radius = 10}, cancelPanel);
    cancel->setAccessibleName(cancelLabel->text());
    cancelLayout->addWidget(cancel);
    cancelPanel->setFixedHeight(kCancelHeight);
    _cancel = cancel;
    column->addWidget(cancelPanel);
}

QSize ShareTaskTypeDialog::sizeHint() const {
    // The 6 and the 20 repeat the spacing between the panels and the bottom margin from the
    // constructor; a change there must be made here as well. An empty list leaves just the cancel
    // part.
    return {360, static_cast<int>(_rows.size()) * kRowHeight + 6 + kCancelHeight + 20};
}

void ShareTaskTypeDialog::mouseReleaseEvent(QMouseEvent* event) {
    // On a phone the clear area above the panels closes the sheet; elsewhere there is none.
    if (event->button() == Qt::LeftButton && PlatformUtil::isNativeMobile() &&
        event->position().y() < _panel->geometry().top()) {
        _closer.close();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// The parameters are taken by value because the coroutine may suspend, and references to a
// caller's temporaries could dangle by then.
QCoro::Task<std::optional<ShareTypeEnum>> showShareTaskTypeDialog(QList<ShareTypeItem> items, QString name) {
    BottomDialogOptions options;
    options.initialRateSize = 1.0;
    options.name = std::move(name);
    // The builder owns the items and copies them into each dialog it makes, so it can be run more
    // than once.
    DialogContentBuilder builder = [items = std::move(items)](const DialogContext& context) -> QWidget* {
        return new ShareTaskTypeDialog(items, context.closer);
    };
    const QVariant result = co_await showBottomDialog(std::move(builder), std::move(options));
    const auto value = operationValueOf<ShareTypeEnum>(result);
    // A result that holds no share type and one whose operation is not submit end alike, so the
    // caller sees an empty value for every way of leaving without a choice.
    if (!value || value->operation != OperationEnum::submit) {
        co_return std::nullopt;
    }
    co_return value->value;
}
