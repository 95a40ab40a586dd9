/*
 * Paints a pie with picture badges and a legend table beside it, tied together by one touched
 * item. The constructor derives slices, rounded percentages and legend rows from the items once;
 * slices and rows hold item indexes because either may leave items out. Touching a slice enlarges
 * it with its title and badge, and turns its legend value from a percentage into money. Replacing
 * an earlier list blends the slice angles by item name instead. Badge pictures sit in caches
 * shared between pies, and painting looks them up, starting a fetch for a web picture seen for the
 * first time.
 */
#include "app/page/chat_statistics/charts/data_chart_pie_view.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/page/chat_statistics/charts/chart_change.h"
#include "common/ui/medias/image_view/gray_filtered.h"
#include "common/ui/medias/image_view/image_loading.h"
#include "common/ui/medias/image_view/url_image_cache.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/ui/style/clock_animation.h"
#include "common/ui/views/empty_view.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/theme/app_theme.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/tablet/window_size_follower.h"

#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int kPieMarginY = 10;
constexpr double kLegendSwatch = 20;
constexpr double kBadgeSize = 30;
constexpr double kTouchedBadgeSize = 55;
constexpr double kBadgeShadow = 3;
constexpr int kBadgeCacheDays = 7;

QFont pieFont(const QWidget* widget, int pixels, bool bold = false) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

double pieScreenWidth(const QWidget* widget) {
    return screenSizeOf(widget).width();
}

// Badge pictures by reference, read once for every pie: assets from the bundle, web pictures from
// the picture cache (fetched on first sight; the pie that asked repaints when one arrives). A null
// picture is one that failed or is still on its way.
QHash<QString, QImage>& pieBadgePictures() {
    // Built on first use and kept until the program ends. Nothing locks it, so access has to stay
    // on one thread.
    static QHash<QString, QImage> pictures;
    return pictures;
}

// The parameters are taken by value because the coroutine can outlive the call that started it;
// references could dangle once it suspends. The guarded pointer turns null if the pie is deleted
// during the load.
QCoro::Task<void> fetchPieBadge(QString url, QPointer<QWidget> pie) {
    const std::optional<QByteArray> bytes = co_await UrlImageCache::instance().load(url, kBadgeCacheDays);
    // Replaces the placeholder left by pieBadgePicture. A failed load stores a null picture again,
    // and as the key stays known, it is not asked for a second time.
    pieBadgePictures().insert(url, bytes ? QImage::fromData(*bytes) : QImage());
    if (pie) {
        pie->update();
    }
}

// Called while painting, so it does not wait: it answers with what is known now, which may be a
// null picture.
QImage pieBadgePicture(const QString& reference, QWidget* pie) {
    auto& pictures = pieBadgePictures();
    if (const auto known = pictures.constFind(reference); known != pictures.constEnd()) {
        return *known;
    }
    // The placeholder goes in before any loading starts. Repaints during the fetch, such as the
    // steps of an animation, then find the key and do not start another one.
    pictures.insert(reference, QImage());
    if (isAssets(reference)) {
        // Drawn for the touched size, the larger of the two, so one picture serves both the
        // resting and the enlarged badge.
        pictures.insert(reference, ImageLoading::renderAsset(reference, QSizeF(kTouchedBadgeSize, kTouchedBadgeSize), 3));
    } else if (isHttpUri(reference)) {
        if (const auto bytes = UrlImageCache::instance().cached(reference, kBadgeCacheDays)) {
            pictures.insert(reference, QImage::fromData(*bytes));
        } else {
            startGuarded(fetchPieBadge(reference, QPointer<QWidget>(pie)), QStringLiteral("pie badge"));
        }
    }
    // Looked up again because a branch above may have replaced the placeholder. A reference that
    // is neither an asset nor a web address stays null.
    return pictures.value(reference);
}

// The picture as the image view shows it: in one colour where it is opaque when tinted, darkened to
// 0.8 in the dark theme; kept per colour and theme.
QImage pieBadgeShown(const QString& reference, const std::optional<QColor>& tint, QWidget* pie) {
    const QImage picture = pieBadgePicture(reference, pie);
    const AppTheme* theme = AppTheme::instance();
    const bool dark = theme != nullptr && theme->isDark();
    // A null picture must leave before the cache below: stored there, the empty result would still
    // be shown after the real picture had arrived.
    if ((!tint && !dark) || picture.isNull()) {
        return picture;
    }
    static QHash<QString, QImage> shownPictures;
    // Tint, theme and reference together form the key, so switching the theme or the colour makes
    // a new entry instead of showing a stale one.
    const QString key = (tint ? tint->name(QColor::HexArgb) : QString()) +
                        (dark ? QStringLiteral("|dark|") : QStringLiteral("||")) + reference;
    if (const auto known = shownPictures.constFind(key); known != shownPictures.constEnd()) {
        return *known;
    }
    // This format has an alpha channel and can be painted on, both of which the tinting needs.
    QImage shown = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The painter lives only inside this block, so it has finished with the image before the image
    // is replaced below.
    if (tint) {
        QPainter painter(&shown);
        // SourceIn keeps the picture's own alpha and takes the colour from the fill: transparent
        // parts stay transparent and the shape becomes one colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(shown.rect(), *tint);
    }
    shown = darkenImage(shown, dark);
    shownPictures.insert(key, shown);
    return shown;
}

// A round picture on a slice: the badge colour, a thin border, a soft shadow, and the item's picture
// cut to the circle, tinted when asked.
void paintPieBadge(QPainter& painter, const QPointF& centre, double size, const QImage& picture,
                   const DataChartPieView::Options& options) {
    const double r = size / 2;
    // The clip, pen and brush set here must not reach the badges and the legend painted
    // afterwards.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 64));
    painter.drawEllipse(centre + QPointF(kBadgeShadow / 2, kBadgeShadow / 2), r, r);
    painter.setBrush(options.badgeBackground);
    painter.setPen(QPen(options.badgeBorder, 1));
    painter.drawEllipse(centre, r - 0.5, r - 0.5);
    if (!picture.isNull()) {
        const QImage& shown = picture;
        QPainterPath circle;
        circle.addEllipse(centre, r - 1, r - 1);
        // Clipping starts only after the disc and border are drawn, and a pixel further in, so the
        // picture does not cover the border.
        painter.setClipPath(circle);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(centre.x() - r, centre.y() - r, size, size), shown);
    }
    painter.restore();
}

}  // namespace

// The derived members read _items, since the parameter is already moved from; _items therefore has
// to be declared ahead of them in the class.
DataChartPieView::DataChartPieView(QList<DataChartPieItem> items, Options options, QWidget* parent)
    : QWidget(parent),
      _items(std::move(items)),
      _options(std::move(options)),
      _tenths(percentTenths(_items)),
      _sections(sections(_items)),
      _legend(legendRows(_items)) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    // The pie's side is a share of the window's width: its height follows the window's resizes.
    WindowSizeFollower::follow(this, [this](QSize) {
        setFixedHeight(sizeHint().height());
        updateGeometry();
        update();
    });
}

// The result runs parallel to the items, with 0 for shares that are not positive. A share of
// 0.1234 becomes 123, meaning 12.3%. Each is rounded alone, so the sum may miss 1000: three equal
// thirds give 333 each, 999 together.
QList<int> DataChartPieView::percentTenths(const QList<DataChartPieItem>& items) {
    QList<int> tenths(items.size(), 0);
    for (int i = 0; i < items.size(); ++i) {
        // The share as the server gave it, to a tenth of a percent (half away from zero).
        if (items[i].share > 0) {
            tenths[i] = static_cast<int>(std::llround(items[i].share * 1000));
        }
    }
    return tenths;
}

QString DataChartPieView::percentText(int tenths) {
    return QString::number(tenths / 10.0, 'f', 1) + QLatin1Char('%');
}

// Angles are scaled to the sum of the positive shares, so the circle closes even if they do not
// add up to 1: shares of 0.3 and 0.1 take 270 and 90 degrees, yet their titles still read 30.0%
// and 10.0%. The total cannot be zero at the division, as reaching it takes a positive share.
QList<DataChartPieSection> DataChartPieView::sections(const QList<DataChartPieItem>& items) {
    const QList<int> tenths = percentTenths(items);
    double total = 0;
    for (const DataChartPieItem& item : items) {
        total += item.share > 0 ? item.share : 0;
    }
    QList<DataChartPieSection> out;
    double angle = 0;
    for (int i = 0; i < items.size(); ++i) {
        if (!(items[i].share > 0)) {
            continue;
        }
        const double sweep = items[i].share / total * 360;
        out.append({i, tenths[i], angle, sweep});
        angle += sweep;
    }
    return out;
}

// An item with a share of zero gets a row but no slice, and a negative one gets neither. Row and
// slice positions can therefore differ, so both lead back to the item by its index.
QList<int> DataChartPieView::legendRows(const QList<DataChartPieItem>& items) {
    QList<int> rows;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].share >= 0) {
            rows << i;
        }
    }
    return rows;
}

// Half the window's width up to the cap; the rest is left for the legend.
double DataChartPieView::_side() const {
    return std::min(pieScreenWidth(this) / 2, static_cast<double>(kMaxSide));
}

// Working backwards from the touched slice: scaled up by kTouchedRadius / kRadius, this radius
// reaches at most 4 short of the square's edge.
double DataChartPieView::_radius() const {
    // A pie on a very narrow screen shrinks so the touched slice still fits its square.
    return std::min(kRadius, (_side() / 2 - 4) * kRadius / kTouchedRadius);
}

QRectF DataChartPieView::pieRect() const {
    const double side = _side();
    return {0, kPieMarginY, side, side};
}

// Centred on the pie's height while it fits; a longer legend starts at the top margin and runs
// down past the pie.
QRectF DataChartPieView::legendRect() const {
    const QRectF pie = pieRect();
    const double rows = static_cast<double>(_legend.size()) * kLegendRowHeight;
    const double top = std::max<double>(kPieMarginY, pie.center().y() - rows / 2);
    return {pie.right() + 8, top, std::max(0.0, width() - pie.right() - 16), rows};
}

// The taller of pie and legend sets the height, rounded up so a fraction of a pixel does not cut
// the last row.
QSize DataChartPieView::sizeHint() const {
    const double rows = static_cast<double>(_legend.size()) * kLegendRowHeight;
    return {static_cast<int>(_side() * 2), static_cast<int>(std::ceil(std::max(_side(), rows) + 2 * kPieMarginY))};
}

// Tests against the final slices, not the ones drawn during a change, and lets each slice reach
// out to the touched radius. With y growing downwards atan2 runs clockwise: a point straight above
// the centre gives -90, which becomes 270.
int DataChartPieView::itemAtPie(const QPointF& point) const {
    const QPointF centre = pieRect().center();
    const QPointF d = point - centre;
    const double distance = std::hypot(d.x(), d.y());
    if (_sections.isEmpty() || distance > kTouchedRadius * _radius() / kRadius) {
        return -1;
    }
    // Clockwise from three o'clock, as the slices are laid.
    double angle = qRadiansToDegrees(std::atan2(d.y(), d.x()));
    if (angle < 0) {
        angle += 360;
    }
    for (const DataChartPieSection& section : _sections) {
        if (angle >= section.startAngle && angle < section.startAngle + section.sweep) {
            return section.item;
        }
    }
    // Summed sweeps can end a rounding error short of 360; an angle in that gap belongs to the
    // last slice.
    return _sections.last().item;
}

// Returns an item index, not a row number. onName is written only when a row is hit, so callers
// set it to false beforehand.
int DataChartPieView::legendItemAt(const QPointF& point, bool* onName) const {
    const QRectF legend = legendRect();
    if (!legend.contains(point)) {
        return -1;
    }
    const int row = static_cast<int>((point.y() - legend.top()) / kLegendRowHeight);
    // The legend rectangle includes its bottom edge, where the division gives one row too many.
    if (row < 0 || row >= _legend.size()) {
        return -1;
    }
    if (onName != nullptr) {
        const LegendColumns columns = legendColumns();
        const double name = legend.left() + columns.colour;
        *onName = point.x() >= name && point.x() < name + columns.name;
    }
    return _legend[row];
}

double DataChartPieView::legendNameCap() const {
    return std::max(pieScreenWidth(this) / 4, 80.0);
}

// Three equal columns while names and values fit a third each. Otherwise the swatch takes 28, the
// values what they need and the names the rest: a width of 150 with values of 70 splits into 28,
// 52 and 70. The three add up to the legend's width in either case.
DataChartPieView::LegendColumns DataChartPieView::legendColumns() const {
    const double width = legendRect().width();
    const double third = width / 3;
    const QFontMetricsF metrics(pieFont(this, 14));
    double names = 0;
    double values = 0;
    for (const int index : _legend) {
        names = std::max(names, metrics.horizontalAdvance(_items[index].name));
        // The share, or the money while its slice is touched: the column holds either.
        values = std::max({values, metrics.horizontalAdvance(percentText(_tenths.value(index))),
                           metrics.horizontalAdvance(formatNumber(_items[index].money))});
    }
    values = std::ceil(values) + 2;
    // Names count only up to their cap because longer ones are cut with an ellipsis anyway.
    if (std::min(names, legendNameCap()) <= third && values <= third) {
        return {third, third, third};
    }
    const double colour = std::min(kLegendSwatch + 8, width);
    const double value = std::min(values, width - colour);
    return {colour, std::max(0.0, width - colour - value), value};
}

QString DataChartPieView::legendValue(int index) const {
    if (index == _touched) {
        return formatNumber(_items[index].money);
    }
    return percentText(_tenths.value(index));
}

// How far a slice is raised, from 0 to 1. At a growth of 0.25 the touched slice is at 0.25 and the
// one just left at 0.75, so one sinks while the other rises.
double DataChartPieView::_lift(int item) const {
    if (item == _touched) {
        return _badgeGrowth;
    }
    return item == _untouched ? 1 - _badgeGrowth : 0;
}

// Slices are matched by item name: a new name opens from nothing, and one that is gone is not
// drawn at all. The start sweeps are kept in the order of _sections, which drawnSections relies
// on.
void DataChartPieView::animateFrom(const QList<DataChartPieItem>& before) {
    QHash<QString, double> earlier;
    for (const DataChartPieSection& section : sections(before)) {
        earlier.insert(before[section.item].name, section.sweep);
    }
    _fromSweeps.clear();
    for (const DataChartPieSection& section : std::as_const(_sections)) {
        _fromSweeps.append(earlier.value(_items[section.item].name, 0));
    }
    runChartChange(this, _changeMove, kChangeMs, [this](double progress) {
        _change = progress;
        update();
    });
}

QList<DataChartPieSection> DataChartPieView::drawnSections() const {
    // A list of start sweeps that does not match the slices in length is ignored, which keeps the
    // indexing below in range.
    if (_change >= 1 || _fromSweeps.size() != _sections.size()) {
        return _sections;
    }
    QList<DataChartPieSection> drawn = _sections;
    double total = 0;
    for (int i = 0; i < drawn.size(); ++i) {
        drawn[i].sweep = _fromSweeps[i] + (_sections[i].sweep - _fromSweeps[i]) * _change;
        total += drawn[i].sweep;
    }
    // The slices close the circle all the way: what is left over is shared out as they stand.
    double angle = 0;
    for (DataChartPieSection& section : drawn) {
        // Suppose a slice goes from 180 to 90 degrees beside a new one growing to 270. Halfway
        // both stand at 135, 270 in total, and are stretched to 180 each. When no name matched,
        // the sweeps start at zero, and equal parts avoid dividing by that total.
        section.sweep = total > 0 ? section.sweep * 360 / total : 360.0 / drawn.size();
        section.startAngle = angle;
        angle += section.sweep;
    }
    return drawn;
}

// The title sits at 0.6 of the radius on the slice's middle angle, and its font grows from 12 to
// 20 with the lift. A title may therefore fit at rest and not when raised, or the reverse, so this
// is worked out at each paint.
std::optional<QRectF> DataChartPieView::titleRect(const DataChartPieSection& section) const {
    const double lift = _lift(section.item);
    const double r = (kRadius + (kTouchedRadius - kRadius) * lift) * (_radius() / kRadius);
    const QPointF centre = pieRect().center();
    const double mid = qDegreesToRadians(section.startAngle + section.sweep / 2);
    const QPointF at = centre + QPointF(std::cos(mid) * r * 0.6, std::sin(mid) * r * 0.6);
    const QFontMetricsF metrics(pieFont(this, qRound(12 + 8 * lift), true));
    const QSizeF size(metrics.horizontalAdvance(percentText(section.tenths)), metrics.height());
    const QRectF box(at - QPointF(size.width() / 2, size.height() / 2), size);
    // A full circle has no side edges to cross, so the corner test is skipped.
    if (section.sweep >= 360) {
        return box;
    }
    // Every corner inside the slice: within the radius and between its two edges.
    for (const QPointF corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
        const QPointF offset = corner - centre;
        if (std::hypot(offset.x(), offset.y()) > r) {
            return std::nullopt;
        }
        double angle = qRadiansToDegrees(std::atan2(offset.y(), offset.x())) - section.startAngle;
        // Folds the corner's angle, measured from the slice's start, into 0 to 360: a corner at
        // -10 degrees in a slice starting at 340 gives -350, which becomes 10. The outer fmod
        // brings sums of 360 or more back into range.
        angle = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
        if (angle > section.sweep) {
            return std::nullopt;
        }
    }
    return box;
}

// The slice being left is remembered before the index changes, so it can shrink while the new one
// grows. Only one is remembered: when the pointer crosses several slices quickly, earlier ones
// drop straight to their resting size. An index of -1 touches nothing.
void DataChartPieView::touchSection(int index) {
    if (index == _touched) {
        return;
    }
    _untouched = _touched;
    _touched = index;
    runChartChange(this, _badgeGrow, kBadgeGrowMs, [this](double progress) {
        _badgeGrowth = progress;
        update();
    });
    update();
}

double DataChartPieView::badgeSize(int index) const {
    const double grown = kBadgeSize + (kTouchedBadgeSize - kBadgeSize) * _badgeGrowth;
    if (index == _touched) {
        return grown;
    }
    if (index == _untouched) {
        // The mirror of the growing badge: at a growth of 0.4 the touched one measures 30 + 25 *
        // 0.4 = 40 and the other 85 - 40 = 45.
        return kTouchedBadgeSize + kBadgeSize - grown;
    }
    return kBadgeSize;
}

void DataChartPieView::paintEvent(QPaintEvent*) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = pieRect().center();
    const double scale = _radius() / kRadius;

    // Slices, then their titles on top.
    const QList<DataChartPieSection> drawn = drawnSections();
    for (const DataChartPieSection& section : drawn) {
        const double r = (kRadius + (kTouchedRadius - kRadius) * _lift(section.item)) * scale;
        const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        QPainterPath slice;
        // Starting at the centre makes arcTo add a straight line to the beginning of the arc,
        // which forms the first side of the wedge.
        slice.moveTo(centre);
        // Qt counts angles anticlockwise.
        slice.arcTo(box, -section.startAngle, -section.sweep);
        slice.closeSubpath();
        painter.fillPath(slice, _items[section.item].colour);
    }
    for (const DataChartPieSection& section : drawn) {
        // Departure: a title that fits nowhere on its slice is left out, not drawn over it: it would overlap its
        // neighbours' titles unreadably.
        const std::optional<QRectF> placed = titleRect(section);
        if (!placed) {
            continue;
        }
        painter.setFont(pieFont(this, qRound(12 + 8 * _lift(section.item)), true));
        const QString title = percentText(section.tenths);
        const QRectF box = placed->adjusted(-8, -6, 8, 6);
        // A soft dark halo keeps the white title readable on light slices.
        painter.setPen(QColor(0, 0, 0, 90));
        for (const QPointF offset : {QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1), QPointF(-1, -1), QPointF(0, 1.5)}) {
            painter.drawText(box.translated(offset), Qt::AlignCenter, title);
        }
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, title);
    }

    // Badges at 0.95 of the radius, on top of the titles.
    for (const DataChartPieSection& section : drawn) {
        const QString& icon = _items[section.item].icon;
        if (icon.isEmpty()) {
            continue;
        }
        const double r = (kRadius + (kTouchedRadius - kRadius) * _lift(section.item)) * scale * 0.95;
        const double mid = qDegreesToRadians(section.startAngle + section.sweep / 2);
        // Badges shrink with a small pie but not below 0.6 of their size: at a scale of 0.5 a
        // resting badge is 18 wide, not 15.
        paintPieBadge(painter, centre + QPointF(std::cos(mid) * r, std::sin(mid) * r),
                      badgeSize(section.item) * std::max(0.6, scale),
                      pieBadgeShown(icon, _options.badgeTint, this),
                      _options);
    }

    // The legend: colour, name, value; ruled.
    const QRectF legend = legendRect();
    const LegendColumns columns = legendColumns();
    // The text stops at the cap even where its column is wider, while legendItemAt accepts the
    // whole column as the name.
    const double nameWidth = std::min(columns.name, legendNameCap());
    painter.setFont(pieFont(this, 14));
    const QFontMetricsF metrics(painter.font());
    QColor rule = ext.gray99;
    rule.setAlphaF(0.35);
    for (int row = 0; row < _legend.size(); ++row) {
        const int index = _legend[row];
        const DataChartPieItem& item = _items[index];
        const QRectF line(legend.left(), legend.top() + row * kLegendRowHeight, legend.width(), kLegendRowHeight);
        painter.setPen(QPen(rule, 1));
        painter.drawLine(line.bottomLeft(), line.bottomRight());
        // Each row draws the rule below itself, so only the first needs one above. Drawing both
        // for each row would double the translucent lines and darken them.
        if (row == 0) {
            painter.drawLine(line.topLeft(), line.topRight());
        }
        // A thin edge keeps a near-white colour (the table has some) in sight on the light page.
        const QRectF swatch(line.left() + (columns.colour - kLegendSwatch) / 2, line.center().y() - kLegendSwatch / 2,
                            kLegendSwatch, kLegendSwatch);
        painter.fillRect(swatch, item.colour);
        QColor edge = ext.black06;
        edge.setAlphaF(0.25);
        painter.setPen(QPen(edge, 1));
        // The half-pixel inset keeps the one-pixel outline within the swatch.
        painter.drawRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5));
        const bool touched = index == _touched;
        // The touched row takes the badge colour; otherwise names are blue only when a tap on them
        // does something.
        const QColor nameColour = touched ? _options.badgeBackground : _options.onItemTap ? ext.blue : ext.black06;
        painter.setPen(nameColour);
        painter.drawText(QRectF(line.left() + columns.colour, line.top(), nameWidth, line.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(item.name, Qt::ElideRight, nameWidth));
        painter.setPen(touched ? _options.badgeBackground : ext.black06);
        painter.drawText(QRectF(line.right() - columns.value, line.top(), columns.value, line.height()),
                         Qt::AlignRight | Qt::AlignVCenter, legendValue(index));
    }
}

// Away from the pie itemAtPie gives -1, so moving onto the legend lowers the touched slice. The
// hand cursor follows the same test as mouseReleaseEvent and shows where a click will act.
void DataChartPieView::mouseMoveEvent(QMouseEvent* event) {
    touchSection(itemAtPie(event->position()));
    bool onName = false;
    const bool link = _options.onItemTap && legendItemAt(event->position(), &onName) >= 0 && onName;
    setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void DataChartPieView::mousePressEvent(QMouseEvent* event) {
    touchSection(itemAtPie(event->position()));
}

void DataChartPieView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_options.onItemTap) {
        return;
    }
    bool onName = false;
    // The callback gets the index in the original item list, which stays right when legend rows
    // were left out.
    const int index = legendItemAt(event->position(), &onName);
    if (index >= 0 && onName) {
        _options.onItemTap(index, _items[index]);
    }
}

void DataChartPieView::leaveEvent(QEvent*) {
    touchSection(-1);
}

// The pie is created without a parent, so the caller has to take it over. A list whose shares are
// all zero is not empty: it still gets a view, with legend rows but no slices.
QWidget* buildDataChartPie(QList<DataChartPieItem> items, DataChartPieView::Options options) {
    if (items.isEmpty()) {
        return EmptyView::emptySmall();
    }
    return new DataChartPieView(std::move(items), std::move(options));
}
