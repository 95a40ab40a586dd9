/*
 * Builds the account tab: a header with cover, avatar and summary above two groups of setting
 * tiles, inside a pull-to-refresh view. Tiles are not updated in place. Changes of theme,
 * language, font scale, tab, ledgers or profile end in _scheduleRebuild(), which merges those that
 * come together into one rebuild(); that drops the old content and calls _build(). Taps open a
 * route or a dialog, or start a coroutine, and the coroutines that change what is shown schedule a
 * rebuild at their end. While another tab is selected the page holds no content. The controllers
 * come from the context and may be null.
 */
#include "app/page/mine/tab_mine_page.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/common_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/controller/user_controller.h"
#include "app/core/init/assets_lib.h"
#include "app/core/init/my_app.h"
#include "app/core/provider/app_main_tab_status.h"
#include "app/generated/l10n.h"
#include "app/page/dialogs/settings_dialogs.h"
#include "app/page/mine/mine_page_frame.h"
#include "app/page/mine/mine_tile.h"
#include "app/page/mine/privacy_lock.h"
#include "common/ui/date_range/date_time_dialog_util.h"
#include "common/ui/dialog/brightness_picker_util.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/views/elided_label.h"
#include "common/ui/style/key_place.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/config/app_env.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/locale/locale_model/locale_model.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/scalable_font_size.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <fmt/printf.h>

#include <algorithm>

namespace {

const QString kMineCoverAsset = QStringLiteral("assets/images/mine_bg.png");
const QString kMineArrowAsset = QStringLiteral("assets/images/arrow_r.png");
constexpr int kMineCoverCacheDays = 180;


// The header's gradient from transparent to half white (light) or half black (dark).
class MineHeaderShade : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient shade(0, 0, 0, height());
        const QColor end = KitStyle::isDark() ? QColor(0, 0, 0, 128) : QColor(255, 255, 255, 128);
        shade.setColorAt(0, Qt::transparent);
        shade.setColorAt(1, end);
        painter.fillRect(rect(), shade);
    }
};

// The nickname: a tap on the text itself does nothing.
class MineNickname : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Accepting ends the event at the label. An ignored release would go on to MineHeaderRow,
    // which would open the account settings.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

// The avatar and texts at the header's bottom; a tap (or Enter or Space once Tab reached it) opens
// the account settings.
class MineHeaderRow : public QWidget {
public:
    explicit MineHeaderRow(QWidget* parent = nullptr) : QWidget(parent) { setFocusPolicy(Qt::TabFocus); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            openMineRoute(QStringLiteral("/accountNumberSettings"));
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (TapArea::isTapKey(event)) {
            openMineRoute(QStringLiteral("/accountNumberSettings"));
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

// Stacks the cover, the shade and the row by hand, since they overlap and a box layout would put
// them side by side. It becomes the parent of the three and so owns them.
class MineHeader : public QWidget {
public:
    MineHeader(QWidget* cover, QWidget* shade, QWidget* row, QWidget* parent = nullptr)
        : QWidget(parent), _cover(cover), _shade(shade), _row(row) {
        // The order matters: a child added later is drawn above the earlier ones, so the shade
        // lies on the cover and the row on both.
        for (QWidget* child : {cover, shade, row}) {
            child->setParent(this);
        }
        // The row grows with its texts (a summary of two lines).
        row->installEventFilter(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        _cover->setGeometry(rect());
        _shade->setGeometry(rect());
        _placeRow();
    }
    // The row's layout posts a LayoutRequest when its content needs another size. The header's own
    // size does not change then, so resizeEvent() would not come and the row would keep its old
    // height. The event still goes on to the row.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _row && event->type() == QEvent::LayoutRequest) {
            _placeRow();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // At the bottom, as high as its content needs at the header's width.
    void _placeRow() {
        // The summary may wrap, so the needed height can depend on the width. The row ends 16
        // above the bottom edge: in a header 210 high a row of 60 starts at 210 - 60 - 16 = 134.
        const int rowHeight = _row->hasHeightForWidth() ? _row->heightForWidth(width()) : _row->sizeHint().height();
        _row->setGeometry(0, height() - rowHeight - 16, width(), rowHeight);
    }

    QWidget* _cover;
    QWidget* _shade;
    QWidget* _row;
};

}  // namespace

// Connects the sources of a rebuild first, then builds once at once, and last asks for the device
// answer, which may arrive much later. The connections have the page as their context, so they end
// with it.
TabMinePage::TabMinePage(const AppContext& context, QWidget* parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("tabMinePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MyApp::onRebuild(this, [this] { _scheduleRebuild(); });
    AppTheme::listen(this, [this] { _scheduleRebuild(); });
    connect(LocaleModel::instance().get(), &LocaleModel::changed, this, [this] { _scheduleRebuild(); });
    connect(&ScalableFontSize::scalingFactor(), &RxBase::changed, this, [this] { _scheduleRebuild(); });
    if (AppMainTabStatus* status = _context.tabs) {
        connect(status, &AppMainTabStatus::changed, this, [this] { _scheduleRebuild(); });
    }
    if (FamilyController* families = _context.families) {
        connect(families, &FamilyController::familiesChanged, this, [this] { _scheduleRebuild(); });
    }
    if (UserController* user = _context.user) {
        UserProfile& profile = user->profile();
        // The profile values the tab depends on. Some are drawn as they are, such as the nickname,
        // while the type decides whether the test tile appears. A new value shown on this tab must
        // join the list, or its change stays invisible until another rebuild.
        for (RxBase* value : std::initializer_list<RxBase*>{&profile.nickName, &profile.icon, &profile.coverImgUrl,
                                                             &profile.notDisturbStart, &profile.notDisturbEnd,
                                                             &profile.type, &profile.addTime}) {
            connect(value, &RxBase::changed, this, [this] { _scheduleRebuild(); });
        }
    }
    // Another screen changed the profile: it is fetched anew.
    _profileChanged = eventBus().onMessage<XEvent::userProfileChanged>(this, [this](const EventMessage<qint64>&) {
        if (UserController* user = _context.user) {
            // The coroutine is a lambda without captures that takes its pointers as parameters.
            // Parameters are copied into the coroutine's frame, while captures would lie in the
            // temporary lambda object, which is gone once this statement ends, before the
            // coroutine resumes. The other inline coroutines of the page follow the same form.
            startGuarded(
                [](UserController* owner, Lifetime* life) -> QCoro::Task<void> {
                    co_await life->guard(ErrorReport::shown(owner->getUserProfileAsync(true)));
                }(user, &_life),
                QStringLiteral("mine profile"));
        }
    });
    rebuild();
    // The device answer comes once; the lock tile appears with it.
    startGuarded(
        [](TabMinePage* page, Lifetime* life) -> QCoro::Task<void> {
            const bool supported = co_await life->guard(LocalAuthUtil::checkDeviceSupported());
            // Kept in a field because every later rebuild needs the answer to decide on the lock
            // tile, and it is asked for here alone.
            page->_deviceSupported = supported;
            page->_scheduleRebuild();
        }(this, &_life),
        QStringLiteral("mine device check"));
}

TabMinePage::~TabMinePage() {
    _profileChanged.cancel();
}

bool TabMinePage::showsTestPage(bool showTestPage, qint64 userType, bool hideDebugConfig) {
    // hideDebugConfig has the last word: with it set, neither the setting nor an administrator's
    // profile brings the test tile.
    return (showTestPage || userType == UserProfile::kSuperAdministratorType) && !hideDebugConfig;
}

QString TabMinePage::summaryText(int ledgers, const QString& days) {
    // The translated text is itself the printf format, filled at run time with the ledger count as
    // an integer and the days as a string. A translation must keep placeholders that fit these
    // two. The days are a text because a "-" stands in when there is no user.
    return QString::fromStdString(fmt::sprintf(S::current()->tabMineDesc().toStdString(), ledgers, days.toStdString()));
}

QString TabMinePage::fontScaleText(const QString& factor) {
    return S::current()->fontScaling() + factor + S::current()->fontScaleTimes();
}

bool TabMinePage::isNoAlertChoice(const QStringList& answer) {
    // Two digits for the hour from 00 to 23 and two for the minutes from 00 to 59: "07:30" and
    // "23:59" match, "7:30" and "24:00" do not. An answer counts when it has exactly two such
    // times, so the empty list is refused before at() could read past its end.
    static const QRegularExpression time(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    return answer.size() == 2 && time.match(answer.at(0)).hasMatch() && time.match(answer.at(1)).hasMatch();
}

MineTile* TabMinePage::tile(const QString& title) const {
    // Searched by the displayed title, so the text must be in the language the tiles were built
    // with. The pointer found is good until the next rebuild, which deletes the tiles.
    for (MineTile* tile : _first + _second) {
        if (tile->title() == title) {
            return tile;
        }
    }
    return nullptr;
}

void TabMinePage::_scheduleRebuild() {
    // Later, once: a tile's own tap may be what changed the values.
    if (_rebuildPending) {
        return;
    }
    _rebuildPending = true;
    // The page is the timer's context: if it is destroyed first, the call does not happen.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void TabMinePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The margins and the header's proportions are worked out from the width, so a new width needs
    // new content. A change of height alone is left to the layout and the scrolling view.
    if (width() != _builtWidth) {
        _scheduleRebuild();
    }
}

// Drops the content and builds it again while this tab is selected. The order counts: the key
// focus is noted while the old rows still stand, and given back after the new ones are in place.
void TabMinePage::rebuild() {
    _rebuildPending = false;
    // The rows are made anew (a theme or a language chosen on one of them): the keys stay on the row
    // in the same place instead of falling to whatever follows the page.
    const KeyPlace keys = KeyPlace::in(this);
    // The tiles and the header belong to the old content and are deleted with it, so the pointers
    // to them are cleared first.
    _first.clear();
    _second.clear();
    _header = nullptr;
    if (_content != nullptr) {
        // Deleted later, since one of its own handlers may still be running; hidden now, so it
        // does not stand beside the new content until then.
        _content->deleteLater();
        _content->hide();
        _content = nullptr;
        // The same object as _content. refresh() looks at this pointer after its load, so it must
        // not point to the deleted view.
        _refresh = nullptr;
    }
    const AppMainTabStatus* status = _context.tabs;
    // Another tab is selected: the page stays empty, and the status's changed signal brings the
    // next rebuild when this one is chosen. Without a status the content is always built.
    if (status != nullptr && status->tabKind() != MainTabKind::profile) {
        return;
    }
    _build();
    keys.restore();
}

QWidget* TabMinePage::_buildHeader(int width) {
    UserController* user = _context.user;
    const UserProfile* profile = user != nullptr ? &user->profile() : nullptr;
    // The sizes are given for a header 375 wide and grow with it: at 750 the scale is 2, so the
    // avatar is 120 square and the side margins are 32.
    const double scale = width / 375.0;
    const double factor = ScalableFontSize::scalingFactorValue();

    UrlImageOptions coverOptions;
    const QString coverUrl = profile != nullptr ? profile->coverImgUrl.value() : QString();
    // An empty address shows the bundled picture at once; the same picture is given as the default
    // for an address of the user's own.
    coverOptions.url = coverUrl.isEmpty() ? kMineCoverAsset : coverUrl;
    coverOptions.defaultUrl = kMineCoverAsset;
    coverOptions.cacheDays = kMineCoverCacheDays;
    coverOptions.darkenMode = false;
    coverOptions.showProgress = false;
    auto* cover = new UrlImage(coverOptions);

    auto* row = new MineHeaderRow;
    row->setObjectName(QStringLiteral("mineHeaderRow"));
    row->setCursor(Qt::PointingHandCursor);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(int(16 * scale), 0, int(16 * scale), 0);
    rowLayout->setSpacing(int(12 * scale));
    const int avatarSide = int(60 * scale);
    QWidget* avatar = mineAvatar(profile != nullptr ? profile->icon.value() : QString(), avatarSide, 6 * scale);
    rowLayout->addWidget(avatar);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(4);
    auto* name = new MineNickname(profile != nullptr ? profile->nickName.value() : QString());
    name->setObjectName(QStringLiteral("mineNickname"));
    // A nickname is typed by the user: as plain text, characters that look like markup are shown
    // as they are instead of being interpreted.
    name->setTextFormat(Qt::PlainText);
    QFont nameFont = KitStyle::text(TextStyleName::f_b_17_black80).font();
    // Follows the width and the user's font scale but never falls below 18. At width 500 and
    // factor 1.2 it is 18 * 1.2 * 1.333 = 28.8, cut to 28; at width 375 and factor 0.8 the 14.4 is
    // raised to 18.
    nameFont.setPixelSize(int(std::max(18.0, 18 * factor * scale)));
    name->setFont(nameFont);
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, KitStyle::color(PaletteColor::c_primary));
    name->setPalette(namePalette);
    nameLine->addWidget(name);
    auto* arrow = new QLabel;
    arrow->setPixmap(AssetsLib::picture(kMineArrowAsset, QSize(14, 14), devicePixelRatioF()));
    nameLine->addWidget(arrow);
    nameLine->addStretch(1);
    texts->addLayout(nameLine);

    // Without a family controller the summary counts 0 ledgers.
    const FamilyController* families = _context.families;
    // At most two lines, the second cut with an ellipsis.
    auto* summary = new ElidedLabel(summaryText(families != nullptr ? families->familyCount() : 0,
                                                user != nullptr ? user->registerDays() : QStringLiteral("-")),
                                    2);
    summary->setObjectName(QStringLiteral("mineSummary"));
    QFont summaryFont = KitStyle::text(TextStyleName::f_b_15_black80).font();
    // The same rule as for the nickname, with 15 as the lowest size.
    summaryFont.setPixelSize(int(std::max(15.0, 15 * factor * scale)));
    summary->setFont(summaryFont);
    QPalette summaryPalette = summary->palette();
    summaryPalette.setColor(QPalette::WindowText, KitStyle::color(PaletteColor::c_black80));
    summary->setPalette(summaryPalette);
    texts->addWidget(summary);
    // The stretch gives the texts the width left beside the avatar, which the summary needs to
    // decide where to wrap.
    rowLayout->addLayout(texts, 1);

    auto* header = new MineHeader(cover, new MineHeaderShade, row);
    header->setObjectName(QStringLiteral("mineHeader"));
    // The height keeps the proportion 375 to 210: a header 750 wide is 420 high. It is fixed, so
    // the list cannot squeeze it.
    header->setFixedHeight(int(width * 210.0 / 375.0));
    return header;
}

// Makes the whole content for the present width. The tiles are gathered in _first and _second
// before they are grouped, which lets tile() find them by title.
void TabMinePage::_build() {
    const bool tablet = TabletLayout::isTabletUIMode(this);
    const int side = TabletLayout::sideMargin(width(), tablet);
    // At least 1, so a page narrower than its two margins does not give the header a negative
    // width: 30 wide with margins of 16 would be -2.
    const int available = std::max(1, width() - 2 * side);
    // Noted so that resizeEvent() can tell a real change of width from a resize to the width
    // already built for.
    _builtWidth = width();

    _refresh = new PullToRefresh;
    _refresh->setOnRefresh([this] { startGuarded(refresh(), QStringLiteral("mine refresh")); });
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("mineColumn"));
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(side, 0, side, 16);
    list->setSpacing(12);
    _header = _buildHeader(available);
    list->addWidget(_header);

    UserController* user = _context.user;
    const auto s = S::current();
    const UserProfile* profile = user != nullptr ? &user->profile() : nullptr;

    _first.append(new MineTile({.title = s->chargePreference(),
                                .assetIcon = QStringLiteral("assets/images/charge_edit.png"),
                                .onTap = [] { openMineRoute(QStringLiteral("/setting/chargePreference")); }}));
    // Until the device has answered yes the tile is left out, so the lock is not offered where
    // nobody could pass it.
    if (_deviceSupported == true) {
        _first.append(new MineTile({.title = s->authenticate(),
                                    .description = LocalAuthUtil::stateText(),
                                    .glyphIcon = QStringLiteral("lock_clock"),
                                    .onTap = [this] {
                                        startGuarded(
                                            [](TabMinePage* page, Lifetime* life) -> QCoro::Task<void> {
                                                // The switch is read at the tap, not when the tile
                                                // was built, so the tap reverses the present state.
                                                // Switching on may end without a change if the
                                                // authentication is refused.
                                                co_await life->guard(LocalAuthUtil::setEnabled(!LocalAuthUtil::enabled()));
                                                // The page does not listen to the stored switch, so
                                                // the tile's state text is renewed by asking for a
                                                // rebuild here.
                                                page->_scheduleRebuild();
                                            }(this, &_life),
                                            QStringLiteral("privacy lock switch"));
                                    }}));
    }
    // Both times in one text, such as "22:00-07:00"; without a user the description stays empty
    // and the tile shows none.
    const QString noAlert = profile != nullptr
                                ? profile->notDisturbStart.value() + QStringLiteral("-") + profile->notDisturbEnd.value()
                                : QString();
    _first.append(new MineTile({.title = S::current()->mineNoAlertTime(),
                                .description = noAlert,
                                .assetIcon = QStringLiteral("assets/images/disturb.png"),
                                .onTap = [this] { startGuarded(editNoAlertTime(), QStringLiteral("no alert time")); }}));
    AppTheme* theme = AppTheme::instance();
    _first.append(new MineTile({.title = S::current()->mineBrightness(),
                                .description = getThemeModeText(theme != nullptr ? theme->themeMode() : ThemeMode::system),
                                .assetIcon = QStringLiteral("assets/images/brightness.png"),
                                .onTap = [] {
                                    startGuarded(BrightnessPickerUtil::showBrightnessPicker(), QStringLiteral("brightness"));
                                }}));
    _first.append(new MineTile({.title = s->languageSelect(),
                                .description = LocaleModel::localeTitle(),
                                .assetIcon = QStringLiteral("assets/images/language.png"),
                                .onTap = [common = _context.common] {
                                    if (common != nullptr) {
                                        startGuarded(SettingsDialogs::showLanguage(*common),
                                                     QStringLiteral("language"));
                                    }
                                }}));
    // The last tile of its group has no line under it. A tile added after this one must take over
    // the line = false.
    _first.append(new MineTile({.title = S::current()->mineFontSize(),
                                .description = fontScaleText(ScalableFontSize::scalingFactorText()),
                                .assetIcon = QStringLiteral("assets/images/font.png"),
                                .line = false,
                                .onTap = [] {
                                    startGuarded(SettingsDialogs::showFontScale(), QStringLiteral("font scale"));
                                }}));

    AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    const AppEnv& env = AppEnv::instance();
    // With no settings and no profile the values false and 0 stand in for them.
    if (showsTestPage(vars != nullptr && vars->showTestPage(), profile != nullptr ? profile->type.value() : 0,
                      env.hideDebugConfig())) {
        _second.append(new MineTile({.title = QStringLiteral("Test Page"),
                                     .assetIcon = QStringLiteral("assets/images/contact.png"),
                                     .onTap = [] { openMineRoute(QStringLiteral("/setting/local_test_page")); }}));
    }
    if (PlatformUtil::isIOS() && vars != nullptr) {
        _second.append(new MineTile({.title = s->appStoreReview(),
                                     .glyphIcon = QStringLiteral("star"),
                                     .onTap = [url = vars->storeReviewUrl] {
                                         if (RouteMapBase* routes = RouteMapBase::instance()) {
                                             startGuarded(routes->gotoWebPage(url), QStringLiteral("store review"));
                                         }
                                     }}));
    }
    // The tile is shown in any case, but without an address its tap does nothing. The address is
    // copied when the tile is built.
    _second.append(new MineTile({.title = s->downloadApp(),
                                 .glyphIcon = QStringLiteral("download"),
                                 .onTap = [url = vars != nullptr ? vars->siteUrl : QString()] {
                                     if (RouteMapBase* routes = RouteMapBase::instance(); routes != nullptr && !url.isEmpty()) {
                                         startGuarded(routes->gotoWebPage(url), QStringLiteral("product site"));
                                     }
                                 }}));
    // This tile is added without a condition, so the second group is never empty and its last row
    // is always the one without a line.
    _second.append(new MineTile({.title = S::current()->mineContact(),
                                 .assetIcon = QStringLiteral("assets/images/contact.png"),
                                 .line = false,
                                 .onTap = [] { openMineRoute(QStringLiteral("/setting/contact")); }}));

    auto* groups = new QVBoxLayout;
    groups->setContentsMargins(12, 0, 12, 0);
    groups->setSpacing(12);
    // mineTileGroup() takes a list of QWidget pointers, and a list of MineTile pointers does not
    // convert to one, so a new list is made from the range. The groups own the tiles from here on.
    groups->addWidget(mineTileGroup({_first.begin(), _first.end()}));
    groups->addWidget(mineTileGroup({_second.begin(), _second.end()}));
    list->addLayout(groups);
    list->addStretch(1);
    _refresh->setContent(column);
    // rebuild() removes whatever _content points to, so the view must be noted here or it would
    // stay under the next one.
    _content = _refresh;
    layout()->addWidget(_content);
}

// Asks for the two times and stores them through the user controller. Without a user there is
// nothing to edit; an answer that is not two valid times ends it before anything is sent.
QCoro::Task<void> TabMinePage::editNoAlertTime() {
    UserController* user = _context.user;
    if (user == nullptr) {
        co_return;
    }
    const QString start = user->profile().notDisturbStart.value();
    const QString end = user->profile().notDisturbEnd.value();
    const QStringList answer = co_await _life.guard(DateTimeDialogUtil::noAlertTimePicker(end, start));
    // Closing the picker is a cancel: the stored times stay.
    if (!isNoAlertChoice(answer)) {
        co_return;
    }
    co_await _life.guard(
        ErrorReport::shown(LoadingIndicator::during(user->editNoAlertTimeRange(answer.at(0), answer.at(1)))));
    // A rebuild the changed profile values have already asked for is merged with this one by the
    // pending flag.
    _scheduleRebuild();
}

// Loads the remote data, then ends the pull indicator and rebuilds. Without a chat controller
// nothing is loaded, but the indicator must still be ended, or it would keep turning.
QCoro::Task<void> TabMinePage::refresh() {
    if (ChatController* chat = _context.chat) {
        // The network bar shows a load that failed.
        logFailure(co_await _life.guard(chat->sync().loadRemote(true)), QStringLiteral("refreshing the mine tab"));
    }
    // Read after the load on purpose: a rebuild in the meantime may have replaced the view, or
    // removed it because another tab was chosen.
    if (_refresh != nullptr) {
        _refresh->finishRefresh(IndicatorResult::none);
    }
    _scheduleRebuild();
}
