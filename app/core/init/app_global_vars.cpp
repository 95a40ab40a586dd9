#include "app/core/init/app_global_vars.h"

#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/storage/shared_preference_utils.h"

#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

constexpr double tabletLeftMaxWidth = 350;

struct ForeGround {
    bool value = true;
    std::optional<QDateTime> stamp;
};

ForeGround& foreGround() {
    static ForeGround state;
    return state;
}

QString zh() {
    return QStringLiteral("zh");
}

QString en() {
    return QStringLiteral("en");
}

}  // namespace

const QString AppGlobalVars::contactEmail = QStringLiteral("support@quillbook.app");
const QString AppGlobalVars::copyrightZh = QStringLiteral("© 2024 Quillbook 版权所有");
const QString AppGlobalVars::copyrightEn = QStringLiteral("© 2024 Quillbook. All rights reserved.");
const QString AppGlobalVars::logoPath = QStringLiteral("/file/message/icon/system2.png");

AppGlobalVars::AppGlobalVars() {
    LocaleMessages::setAll({
        {LocaleKey::appTitle(), {{zh(), QStringLiteral("Wrenfold")}, {en(), QStringLiteral("Tallowmere")}}},
        {LocaleKey::appSubtitle(), {{zh(), QStringLiteral("便捷的多人聊天式快速记账本")}}},
        {LocaleKey::appContactEmail(), {{zh(), contactEmail}}},
        {LocaleKey::appCopyrightCn(), {{zh(), copyrightZh}}},
        {LocaleKey::appCopyrightEn(), {{en(), copyrightEn}}},
        {LocaleKey::logoUrl(), {{zh(), siteUrl + logoPath}}},
    });
}

AppGlobalVars& AppGlobalVars::instance() {
    static const std::unique_ptr<AppGlobalVars> vars = std::make_unique<AppGlobalVars>();
    return *vars;
}

bool AppGlobalVars::isForeGround() {
    return foreGround().value;
}

bool AppGlobalVars::setForeGround(bool value) {
    ForeGround& state = foreGround();
    Log::d(QStringLiteral("isForeGround: %1 <- %2").arg(state.value ? "true" : "false", value ? "true" : "false"));
    const bool changed = state.value != value;
    state.value = value;
    state.stamp = Clock::instance().now();
    return changed;
}

QDateTime AppGlobalVars::lastSetForeGroundTime() {
    ForeGround& state = foreGround();
    if (!state.stamp) {
        state.stamp = Clock::instance().now();
    }
    return *state.stamp;
}

void AppGlobalVars::setTrackingStatus(TrackingStatus status) {
    const auto stored = SharedPreferenceUtils::getString(SharedPreferenceUtils::kKeyTrackingStatus);
    Log::d(QStringLiteral("AppTrackingTransparency:") + stored.value_or(QStringLiteral("null")) +
           QStringLiteral(" <- ") + enumText(status));
    SharedPreferenceUtils::set(SharedPreferenceUtils::kKeyTrackingStatus, enumText(status));
}

std::optional<TrackingStatus> AppGlobalVars::getTrackingStatus() {
    const auto stored = SharedPreferenceUtils::getString(SharedPreferenceUtils::kKeyTrackingStatus);
    if (!stored || stored->isEmpty()) {
        return std::nullopt;
    }
    const qsizetype dot = stored->indexOf(QChar('.'));
    const QString name = dot < 0 ? *stored : stored->mid(dot + 1);
    const auto& names = EnumNames<TrackingStatus>::names();
    const auto& values = EnumNames<TrackingStatus>::values();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i) == name || names.at(i) == *stored) {
            return values.at(std::size_t(i));
        }
    }
    return std::nullopt;
}

Rx<bool>& AppGlobalVars::keyboardVisible() {
    static Rx<bool> visible(false);
    return visible;
}

RouteObserver& AppGlobalVars::routeObserver() {
    static const std::shared_ptr<RouteObserver> observer = std::make_shared<RouteObserver>();
    return *observer;
}

double AppGlobalVars::tabletLeftWidth(const QWidget* context) {
    const QWidget* window = context == nullptr ? nullptr : context->window();
    return tabletLeftWidth(window == nullptr ? 0.0 : double(window->width()));
}

double AppGlobalVars::tabletLeftWidth(double windowWidth) {
    return std::min(windowWidth / 3.0, tabletLeftMaxWidth);
}
