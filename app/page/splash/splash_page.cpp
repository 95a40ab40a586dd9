/*
 * Paints a vertical gradient with a picture at the bottom and, unless opened as a preview, starts
 * the start-up wait from the constructor. A resize renders the picture at the size `pictureRect`
 * gives and stores it, so painting only has to place the stored pixmap, using the same function.
 */
#include "app/page/splash/splash_page.h"

#include "app/core/init/app_start.h"
#include "app/core/init/assets_lib.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/logger/log.h"
#include "common/ui/router/route_params.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QLinearGradient>
#include <QPainter>

namespace {
const QString splashPicture = QStringLiteral("assets/images/splash.svg");
}  // namespace

SplashPage::SplashPage(AppStartBase* shell, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("splashPage"));
    // Any value counts, 0 and "" included; only its absence starts the wait.
    _preview = !isNullVariant(getArguments(QStringLiteral("isDebug")));
    // A preview stops here, before the life stage is changed and the start-up wait begins.
    if (_preview) {
        return;
    }
    if (AppGlobalVarsBase* vars = AppGlobalVarsBase::instance()) {
        vars->changeAppLifeStage(AppLifeStage::showSplash);
    }
    if (AppStartBase* start = shell) {
        startGuarded(start->doSplashWaitLoading(), QStringLiteral("doSplashWaitLoading"));
    } else {
        Log::e(QStringLiteral("splash: start-up is not registered; nothing follows the splash"));
    }
}

// Scales up as well as down and keeps the proportions: a 300 by 300 picture on a 400 by 800 page
// becomes 400 by 400 at (0, 400). An empty page or picture gives an empty rectangle, which
// `resizeEvent` takes as no picture.
QRect SplashPage::pictureRect(const QSize& size, const QSize& picture) {
    if (picture.isEmpty() || size.isEmpty()) {
        return {};
    }
    const QSize fitted = picture.scaled(size, Qt::KeepAspectRatio);
    return QRect(QPoint((size.width() - fitted.width()) / 2, size.height() - fitted.height()), fitted);
}

void SplashPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize natural = AssetsLib::pictureSize(splashPicture);
    const QRect area = pictureRect(size(), natural.isValid() ? natural : QSize());
    _picture = area.isEmpty() ? QPixmap() : AssetsLib::picture(splashPicture, area.size(), devicePixelRatioF());
}

void SplashPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height()));
    gradient.setColorAt(0, QColor::fromRgba(gradientTop));
    gradient.setColorAt(1, QColor::fromRgba(gradientBottom));
    painter.fillRect(rect(), gradient);
    if (!_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The pixmap's size is in device pixels but the painter works in logical ones: 800 by 600
        // at ratio 2 is 400 by 300 here.
        const QSize logical = (QSizeF(_picture.size()) / _picture.devicePixelRatio()).toSize();
        const QRect area = pictureRect(size(), logical);
        painter.drawPixmap(area, _picture);
    }
}
