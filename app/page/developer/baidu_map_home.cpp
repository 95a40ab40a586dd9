/*
 * Builds a small menu page: a bar on top and under it a list of entries that each open another
 * page. BaiduMapHome stacks the bar and a BMFLocationDemo, which creates the FunctionItem rows and
 * keeps pointers to them for items(). Each row holds its page name and a page maker, so the target
 * page is constructed only when the row is opened. A tap and a direct call of open() take the same
 * path, through pushDeveloperPage().
 */
#include "app/page/developer/baidu_map_home.h"

#include "app/generated/l10n.h"
#include "app/page/developer/bmf_app_bar.h"
#include "app/page/developer/push_page.h"
#include "app/page/developer/series_location_page.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kDividerIndent = 16;
constexpr int kArrowSize = 16;

}  // namespace

// The maker is stored, not run, here: a row that is never opened never builds its page.
FunctionItem::FunctionItem(QString title, QString subtitle, QString pageName, PageMaker page, QWidget* parent)
    : QWidget(parent), _title(std::move(title)), _subtitle(std::move(subtitle)), _pageName(std::move(pageName)),
      _page(std::move(page)) {
    setObjectName(QStringLiteral("functionItem"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(16, 10, 16, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleLabel = new QLabel(_title);
    WidgetStyle::setTextStyle(titleLabel, TextStyleName::f_15_black80);
    auto* subtitleLabel = new QLabel(_subtitle);
    WidgetStyle::setTextStyle(subtitleLabel, TextStyleName::f_12_black60);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    line->addLayout(texts, 1);
    auto* arrow = new QLabel;
    arrow->setPixmap(MaterialIcons::pixmap(QStringLiteral("arrow_forward_ios"), kArrowSize,
                                           KitStyle::color(PaletteColor::c_black60), devicePixelRatioF()));
    line->addWidget(arrow);
    // The whole content reacts to the tap, arrow and margins included; the divider is added to the
    // column separately and stays outside the tap area.
    column->addWidget(new TapArea(content, TapArea::Options{.onTap = [this] { open(); }}));

    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    WidgetStyle::setBackground(divider, PaletteColor::c_grayDE);
    // The divider cannot shift itself inside the column, so a layout of its own supplies the left
    // indent.
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(kDividerIndent, 0, 0, 0);
    indented->addWidget(divider);
    column->addLayout(indented);
}

void FunctionItem::open() const {
    pushDeveloperPage(_pageName, _page);
}

BMFLocationDemo::BMFLocationDemo(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The literal serves twice, as the visible subtitle and as the name the page is pushed under.
    _items.append(new FunctionItem(S::current()->devSeriesLocation(), QStringLiteral("seriesLocationPage"),
                                   QStringLiteral("seriesLocationPage"), [] { return new SeriesLocationPage; }));
    for (FunctionItem* item : _items) {
        column->addWidget(item);
    }
    // Takes the spare height, so the rows stay together at the top.
    column->addStretch(1);
}

BaiduMapHome::BaiduMapHome(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("baiduMapHome"));
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new BMFAppBar(S::current()->devBaiduMapTitle(), false));
    _demo = new BMFLocationDemo;
    // The stretch factor gives the list all the height that the fixed bar leaves.
    page->addWidget(_demo, 1);
}
