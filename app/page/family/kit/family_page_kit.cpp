/*
 * Assembles the shared layouts and small widgets of the family screens. pageColumn() and
 * sheetColumn() install a layout on the caller's widget and return the inner column, to which the
 * caller adds what block(), buildRowData() and the other builders make. Those builders can return
 * widgets without a parent; adding one to a layout installed on a widget gives it its owner.
 */
#include "app/page/family/kit/family_page_kit.h"

#include "app/generated/l10n.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

// Call it once, on a page that has no layout yet: a QWidget keeps its first layout and refuses a
// second one.
QVBoxLayout* FamilyPageKit::pageColumn(QWidget* page, QWidget* appBar) {
    // Pages are white (the window behind them is grey); the colour follows the theme at each paint.
    page->setAutoFillBackground(true);
    QPalette colours = page->palette();
    colours.setColor(QPalette::Window, KitStyle::color(PaletteColor::c_bg_white));
    page->setPalette(colours);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(appBar);
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body take the viewport's width, so that wrapped labels break at the page's edge;
    // with the horizontal bar off, wider content could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new KitPanel(PaletteColor::c_bg_white, 0);
    body->setObjectName(QStringLiteral("familyPageBody"));
    scroll->setWidget(body);
    // The viewport paints no background of its own, so the page's colour shows wherever the body
    // does not cover it.
    scroll->viewport()->setAutoFillBackground(false);
    // The stretch of 1 gives the scrolling part all the height the app bar leaves.
    outer->addWidget(scroll, 1);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(12);
    return column;
}

// Unlike pageColumn() this adds no scroll area, so the sheet has to be tall enough for its
// content.
QVBoxLayout* FamilyPageKit::sheetColumn(QWidget* sheet) {
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new KitPanel(PaletteColor::c_white, 0, sheet);
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    return column;
}

QLabel* FamilyPageKit::label(const QString& text, TextStyleName style, QWidget* parent) {
    auto* out = new QLabel(text, parent);
    out->setWordWrap(true);
    WidgetStyle::setTextStyle(out, style);
    return out;
}

// The field is reparented into the block and is deleted with it, so the caller must not delete it
// separately.
QWidget* FamilyPageKit::block(const QString& title, QWidget* field) {
    auto* out = new QWidget;
    auto* column = new QVBoxLayout(out);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(label(title, TextStyleName::f_14_black60));
    column->addWidget(field);
    return out;
}

QWidget* FamilyPageKit::buildRowData(const QString& text, const std::optional<QString>& value) {
    auto* out = new QWidget;
    // The name contains the label as shown, so looking a row up by name needs the text in the same
    // language.
    out->setObjectName(QStringLiteral("familyRow_") + text);
    auto* row = new QHBoxLayout(out);
    row->setContentsMargins(0, 8, 0, 8);
    row->addWidget(label(text, TextStyleName::f_14_black60));
    row->addStretch(1);
    // An absent value and an empty one both show as "-".
    auto* shown = label(value && !value->isEmpty() ? *value : QStringLiteral("-"), TextStyleName::f_14_black80);
    shown->setObjectName(QStringLiteral("familyRowValue"));
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(shown);
    return out;
}

QWidget* FamilyPageKit::barAction(const QString& asset, const QString& objectName, std::function<void()> onTap) {
    auto* cell = new QWidget;
    cell->setFixedSize(44, 44);
    auto* centre = new QHBoxLayout(cell);
    centre->setContentsMargins(0, 0, 0, 0);
    UrlImageOptions icon;
    icon.url = asset;
    icon.color = KitStyle::color(PaletteColor::c_black80);
    icon.showProgress = false;
    auto* image = new UrlImage(icon);
    // A 22-pixel icon in the 44-pixel cell leaves 11 pixels on each side, which belong to the tap
    // area as well.
    image->setFixedSize(22, 22);
    centre->addWidget(image, 0, Qt::AlignCenter);
    auto* action = new TapArea(cell, {.onTap = std::move(onTap)});
    action->setObjectName(objectName);
    return action;
}

QString FamilyPageKit::defaultAvatar() {
    return QStringLiteral("assets/images/adult_icon.png");
}

UrlImage* FamilyPageKit::memberAvatar(const std::optional<FamilyResponseMember>& member, int size, QWidget* parent) {
    UrlImageOptions options;
    options.url = member ? FamilyResponseMemberExtenstion::iconAddress(*member) : defaultAvatar();
    options.defaultUrl = defaultAvatar();
    options.width = size;
    options.height = size;
    // Divided as a floating-point number: size 48 gives 8, and size 50 about 8.33 instead of 8.
    options.radius = size / 6.0;
    options.showProgress = false;
    auto* image = new UrlImage(options, parent);
    image->setFixedSize(size, size);
    return image;
}

// Shows a toast whenever it returns false, so call it when an action is tapped, not to decide
// whether a button is visible.
bool FamilyPageKit::checkIsAdmin(const std::optional<FamilyResponseDetail>& ledger) {
    if (ledger && FamilyResponseDetailExtenstion::checkIsAdmin(*ledger)) {
        return true;
    }
    ToastUtils::error(S::current()->family_manage_privilege());
    return false;
}
