/*
 * Shows the latest raw location fix as a centred list of text rows, above buttons that start and
 * stop the location service. The page holds no fix itself: the service's observable value signals
 * a change, and showFix() then clears the list and rebuilds it from the current value. The service
 * is shared and static, so the destructor stops it for the whole application, not just for this
 * page.
 */
#include "app/page/developer/series_location_page.h"

#include "app/generated/l10n.h"
#include "app/page/developer/bmf_app_bar.h"
#include "app/utils/location/baidu_location_util.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/runtime/guarded_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Counts significant digits, not decimals: with 'g', 39.9151234567891 becomes "39.9151234568",
// while 116.404 stays "116.404" without trailing zeros.
constexpr int kCoordinatePrecision = 12;

QString numberText(const std::optional<double>& value) {
    return value ? QString::number(*value, 'g', kCoordinatePrecision) : QStringLiteral("null");
}

}  // namespace

SeriesLocationPage::Fields SeriesLocationPage::fixFields(const LocationFix& fix) {
    // The time decides whether there is a fix at all; coordinates in a fix without a time are not
    // shown.
    if (fix.time.isEmpty()) {
        return {};
    }
    return {{QStringLiteral("latitude"), numberText(fix.latitude)},
            {QStringLiteral("longitude"), numberText(fix.longitude)},
            {QStringLiteral("altitude"), numberText(fix.altitude)},
            {QStringLiteral("country"), fix.country},
            {QStringLiteral("province"), fix.province},
            {QStringLiteral("city"), fix.city},
            {QStringLiteral("district"), fix.district},
            {QStringLiteral("town"), fix.town},
            {QStringLiteral("street"), fix.street},
            {QStringLiteral("streetNumber"), fix.streetNumber},
            {QStringLiteral("address"), fix.address},
            {QStringLiteral("locationDescribe"), fix.locationDescription},
            {QStringLiteral("locTime"), fix.time}};
}

SeriesLocationPage::SeriesLocationPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("seriesLocationPage"));
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new BMFAppBar(S::current()->devSeriesLocation(), true));

    // The map itself is not drawn: its area has no height.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* column = new QWidget;
    // This layout belongs to the scrolled widget and is kept as a member because showFix() refills
    // it.
    _list = new QVBoxLayout(column);
    _list->setContentsMargins(16, 12, 16, 12);
    _list->setSpacing(6);
    scroll->setWidget(column);
    page->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 12, 16, 24);
    buttons->setSpacing(kButtonGap);
    _start = new QPushButton(S::current()->devLocationStart());
    _stop = new QPushButton(S::current()->devLocationStop());
    // The handler captures nothing from the page, so a start still in progress does not depend on
    // the page being alive. A failed start is logged.
    connect(_start, &QPushButton::clicked, this, [] {
        startGuarded(loggedFailure(BaiduLocationUtil::startLocation(), QStringLiteral("starting the location")),
                     QStringLiteral("SeriesLocationPage start"));
    });
    connect(_stop, &QPushButton::clicked, this, [] {
        startGuarded(BaiduLocationUtil::stopLocation(), QStringLiteral("SeriesLocationPage stop"));
    });
    buttons->addStretch(1);
    buttons->addWidget(_start);
    buttons->addWidget(_stop);
    buttons->addStretch(1);
    page->addLayout(buttons);

    // The signal reports only later changes, so the direct call after it draws a fix the service
    // already holds.
    connect(&BaiduLocationUtil::rawFix(), &RxBase::changed, this, &SeriesLocationPage::showFix);
    showFix();
}

SeriesLocationPage::~SeriesLocationPage() {
    // Continuous location ends with the page, pressed "停止定位" or not.
    startGuarded(BaiduLocationUtil::stopLocation(), QStringLiteral("SeriesLocationPage end"));
}

QStringList SeriesLocationPage::rows() const {
    QStringList texts;
    // Finds the rows by object name, which leaves out other labels on the page. A row created
    // without that name would be missing from the result.
    for (QLabel* label : findChildren<QLabel*>(QStringLiteral("fixField"))) {
        texts << label->text();
    }
    return texts;
}

void SeriesLocationPage::showFix() {
    // Each fix draws the whole list anew.
    while (QLayoutItem* item = _list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& [name, value] : fixFields(BaiduLocationUtil::rawFix().value())) {
        auto* row = new QLabel(name + QStringLiteral(": ") + value);
        row->setObjectName(QStringLiteral("fixField"));
        row->setAlignment(Qt::AlignCenter);
        row->setWordWrap(true);
        WidgetStyle::setTextStyle(row, TextStyleName::f_14_black80);
        _list->addWidget(row);
    }
    // The clearing loop removes the stretch too, so it is added again on each pass to keep the
    // rows at the top. With no fix it is the only item.
    _list->addStretch(1);
}
