/*
 * Turns a weather record into captioned cells and paints them on one wide child widget that the
 * scroll area moves sideways. The constructor runs lineData() once, gives the result to
 * WeatherCells, and takes its own fixed height from the child's. WeatherCells measures the cells
 * to fix its size and walks them again to paint, so both passes must use the same font, gaps and
 * icon allowance. The data is not changed after construction; a new record needs a new widget.
 */
#include "app/page/widgets/weather_widget.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "common/ui/medias/image_view/image_loading.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/thin_scroll_bar.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/media/asset_util.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Absent and empty text both give no number, which lets lineData() leave a cell out instead of
// showing a zero.
std::optional<double> number(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    return toDouble(QVariant(*text));
}

bool present(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// Rounds to a whole number for display: 21.6 becomes "22".
QString whole(double value) {
    return QString::asprintf("%.0f", value);
}

// Paints the cells; the scroll area around it moves it sideways.
class WeatherCells : public QWidget {
public:
    WeatherCells(const WeatherWidgetData& data, QWidget* parent) : QWidget(parent), _data(data) {
        setFixedSize(_contentSize());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const TextStyle style = KitStyle::text(TextStyleName::f_15_black80);
        const QFontMetrics metrics(style.font());
        double x = 0;
        if (!_data.iconAsset.isEmpty()) {
            const qreal dpr = devicePixelRatioF();
            // Rendered for the screen's pixel ratio, so the icon stays sharp on a dense display.
            QImage icon = ImageLoading::renderAsset(_data.iconAsset, QSizeF(WeatherWidget::kIconSize, WeatherWidget::kIconSize), dpr);
            if (!icon.isNull()) {
                QPainter tint(&icon);
                // SourceIn keeps the icon's transparency and replaces its colours, so the filled
                // rectangle comes out in the shape of the icon.
                tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tint.fillRect(icon.rect(), WeatherWidget::toneColor(WeatherTone::primary));
                tint.end();
                // With the ratio set, drawing counts in logical units: a 64-pixel image at ratio 2
                // covers 32.
                icon.setDevicePixelRatio(dpr);
                painter.drawImage(QPointF(x, (height() - WeatherWidget::kIconSize) / 2.0), icon);
            }
            // The room is taken even when the picture could not be rendered, because
            // _contentSize() reserves it whenever an asset is named.
            x += WeatherWidget::kIconSize + WeatherWidget::kIconGap;
        }
        painter.setFont(style.font());
        const int line = metrics.height();
        // Centres the two text lines as a block: with a height of 32 and lines of 14, the captions
        // start at 2 and the values at 16.
        const double top = (height() - 2 * line) / 2.0;
        for (const WeatherCell& cell : _data.cells) {
            const int width = _cellWidth(metrics, cell);
            painter.setPen(WeatherWidget::toneColor(WeatherTone::primary));
            painter.drawText(QRectF(x, top, width, line), Qt::AlignLeft | Qt::AlignVCenter, cell.caption);
            painter.setPen(WeatherWidget::toneColor(cell.tone));
            painter.drawText(QRectF(x, top + line, width, line), Qt::AlignLeft | Qt::AlignVCenter, cell.value);
            x += width + WeatherWidget::kCellGap;
        }
    }

private:
    // A cell is as wide as the wider of its two texts; painting and measuring both rely on this.
    static int _cellWidth(const QFontMetrics& metrics, const WeatherCell& cell) {
        return std::max(metrics.horizontalAdvance(cell.caption), metrics.horizontalAdvance(cell.value));
    }

    QSize _contentSize() const {
        const QFontMetrics metrics(KitStyle::text(TextStyleName::f_15_black80).font());
        int width = _data.iconAsset.isEmpty() ? 0 : WeatherWidget::kIconSize + WeatherWidget::kIconGap;
        for (const WeatherCell& cell : _data.cells) {
            // The gap is added after the last cell too, just as the painting loop steps past it.
            width += _cellWidth(metrics, cell) + WeatherWidget::kCellGap;
        }
        const int height = _data.isEmpty() ? 0 : std::max(WeatherWidget::kIconSize, 2 * metrics.height());
        return {width, height};
    }

    WeatherWidgetData _data;
};

}  // namespace

WeatherWidget::WeatherWidget(std::optional<CommonResponseWeather> weather, bool developerMode, QWidget* parent)
    : QScrollArea(parent), _data(lineData(weather, developerMode)) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    auto* cells = new WeatherCells(_data, this);
    setWidget(cells);
    // No background of its own (setWidget gives it one): what is under the line shows through. A
    // translucent child instead would clear it to black in an opaque window.
    cells->setAutoFillBackground(false);
    ThinScrollBar::apply(horizontalScrollBar(), toneColor(WeatherTone::plain));
    // The bar's height is added below the cells so that it does not cover the values. It is read
    // after the thin style has been applied.
    setFixedHeight(cells->height() + (_data.isEmpty() ? 0 : horizontalScrollBar()->sizeHint().height()));
}

void WeatherWidget::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before - step / 2);
    // setValue() clamps to the bar's range, so an unchanged value means there was no room left to
    // move.
    if (bar->value() != before) {
        event->accept();
    } else {
        event->ignore();  // at an end: the page around scrolls on
    }
}

// Each limit belongs to the warmer band, and the test uses the unrounded value: 29.6 is shown as
// "30°C" but stays orange. Values under -100 get the plain tone.
WeatherTone WeatherWidget::temperatureTone(double celsius) {
    if (celsius >= 30) {
        return WeatherTone::red;
    }
    if (celsius >= 20) {
        return WeatherTone::orange;
    }
    if (celsius >= 10) {
        return WeatherTone::primary;
    }
    if (celsius >= -100) {
        return WeatherTone::blue;
    }
    return WeatherTone::plain;
}

QColor WeatherWidget::toneColor(WeatherTone tone) {
    switch (tone) {
    case WeatherTone::red: return KitStyle::color(PaletteColor::c_red);
    case WeatherTone::orange: return getAppThemeExt().orange;
    case WeatherTone::primary: return KitStyle::color(PaletteColor::c_black80);
    case WeatherTone::blue: return KitStyle::color(PaletteColor::c_blue1);
    case WeatherTone::plain: return KitStyle::color(PaletteColor::c_black60);
    }
    return KitStyle::color(PaletteColor::c_black80);
}

QString WeatherWidget::iconAsset(const QString& icon) {
    // The pattern admits neither a slash nor a dot, so a name like "../x" is refused before any
    // path is built from it.
    static const QRegularExpression accepted(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    if (!accepted.match(icon).hasMatch()) {
        return {};
    }
    const QString asset = QStringLiteral("assets/weather/") + icon + QStringLiteral(".svg");
    const QString file = assetFilePath(asset);
    // The file path serves only to check that the picture exists; the asset name is returned,
    // since that is what the painter renders from.
    return !file.isEmpty() && QFile::exists(file) ? asset : QString();
}

bool WeatherWidget::developerMode(bool superAdministrator) {
    const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    return superAdministrator || (vars != nullptr && vars->showTestPage());
}

WeatherWidgetData WeatherWidget::lineData(const std::optional<CommonResponseWeather>& weather, bool developerMode) {
    WeatherWidgetData data;
    if (!weather || CommonResponseWeatherExtension::isEmpty(*weather)) {
        return data;
    }
    const CommonResponseWeather& w = *weather;
    if (present(w.icon())) {
        data.iconAsset = iconAsset(*w.icon());
    }
    // A missing temperature counts as 0, so the first cell is present for every record that gets
    // this far, as "0°C" in blue.
    const double temperature = number(w.temperature()).value_or(0.0);
    data.cells.append({w.text().value_or(QString()), whole(temperature) + QStringLiteral("°C"),
                       temperatureTone(temperature)});
    // Scale and speed are shown only under a direction; without one both are dropped.
    if (present(w.windDirection())) {
        QString wind;
        if (present(w.windScale())) {
            wind += QString(S::current()->weatherWindScale()).replace(QStringLiteral("%s"), *w.windScale());
        }
        if (present(w.windSpeed())) {
            wind += QStringLiteral(" ") + *w.windSpeed() + QStringLiteral("km/h");
        }
        data.cells.append({*w.windDirection(), wind});
    }
    // A humidity of zero or less is left out, whereas a dew point of zero or below is a proper
    // reading and is kept.
    if (const auto humidity = number(w.humidity()); humidity && *humidity > 0) {
        data.cells.append({S::current()->chargeWeatherHumidity(), whole(*humidity) + QStringLiteral("%")});
    }
    if (const auto dew = number(w.dew())) {
        data.cells.append({S::current()->chargeWeatherDew(), whole(*dew) + QStringLiteral("°C")});
    }
    if (const auto pressure = number(w.pressure())) {
        // Takes hectopascals to atmospheres: 1000 becomes 100000 pascals, and divided by 101325
        // that shows as "0.987".
        data.cells.append({S::current()->chargeWeatherPressure(), QString::asprintf("%.3f", *pressure * 100 / 101325)});
    }
    if (developerMode && w.updateTime()) {
        data.cells.append({S::current()->weatherUpdated(), *w.updateTime()});
    }
    return data;
}
