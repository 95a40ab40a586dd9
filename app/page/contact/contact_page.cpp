/*
 * Builds the contact page and the logo block at its head. The constructor reads the user's role
 * once and starts the loading coroutines, which store the package details or the statistics in
 * members and then schedule a rebuild. buildBody makes its widgets from those members, so a part
 * whose data has not arrived is left out or shows a fallback. What must outlast a rebuild, such as
 * the statistics and the flag for the grown logo, is kept in the page and not in the widgets. The
 * logo block works out its row from its current size on each paint.
 */
#include "app/page/contact/contact_page.h"

#include "app/core/controller/user_controller.h"
#include "app/core/network_api/overview/charge_overview_api.h"
#include "app/generated/l10n.h"
#include "app/page/contact/user_counts_widget.h"
#include "app/utils/mail/mail_util.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/ui/medias/image_view/image_loading.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/click_utils.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/tablet/window_size_follower.h"
#include "common/ui/views/elided_label.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/clipboard/clipboard_util.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

// Shown after its label and copied from there as it stands, so it must hold only the text a user
// should paste.
const QString ContactPage::kChatGroup = QStringLiteral("738205146");
const QString ContactPage::kSiteRegistration = QStringLiteral("quillbook.app");

namespace {

// The label has no parent yet: the caller must put it in a layout or a wrapper that takes it over.
QLabel* styledLabel(const QString& text, TextStyleName style) {
    auto* label = new QLabel(text);
    WidgetStyle::setTextStyle(label, style);
    return label;
}

// Copies `text` and says so.
void copyText(const QString& text) {
    // Only a successful copy is announced; when setText returns false, no toast is shown from
    // here.
    if (ClipboardUtil::setText(text)) {
        ToastUtils::toast(S::current()->copyToClipboard());
    }
}

// Equal stretches on both sides keep the widgets in the middle. The layout makes them children of
// the row, so they are deleted with it.
QWidget* centredRow(std::initializer_list<QWidget*> widgets) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(4);
    layout->addStretch(1);
    for (QWidget* widget : widgets) {
        layout->addWidget(widget);
    }
    layout->addStretch(1);
    return row;
}

// A string is read directly because dump() would keep its quotes. Other values become their JSON
// text, so 12 gives "12" and a list gives "[1,2]", while null gives an empty text.
QString jsonText(const nlohmann::ordered_json& value) {
    if (value.is_null()) {
        return {};
    }
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

}  // namespace

// Without animation the block has its final height from the start. With it, the block starts at
// kStartHeight and the animation drives both the widget's height and the row's scale.
LogoWidget::LogoWidget(QString title, QString version, int finalHeight, bool animate, QWidget* parent)
    : QWidget(parent),
      _title(std::move(title)),
      _version(std::move(version)),
      _finalHeight(finalHeight),
      _height(animate ? kStartHeight : finalHeight) {
    setFixedHeight(int(_height));
    if (!animate) {
        return;
    }
    // Owned by the block: it ends with it.
    auto* grow = new QVariantAnimation(this);
    grow->setDuration(kGrowMs);
    QEasingCurve ease(QEasingCurve::BezierSpline);
    ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    grow->setEasingCurve(ease);
    // Doubles at both ends make the animation interpolate in fractions; ints would step by whole
    // pixels.
    grow->setStartValue(double(kStartHeight));
    grow->setEndValue(double(finalHeight));
    // row() uses the exact height while the widget takes the next whole pixel: 60.4 gives 61.
    // update() is needed because a step from 60.4 to 60.8 leaves the widget at 61, and without a
    // resize nothing else here asks for a repaint.
    connect(grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _height = value.toDouble();
        setFixedHeight(int(std::ceil(_height)));
        update();
    });
    grow->start();
}

// All sizes are shares of the current height: at 200 the logo is 100 wide, the title 32 pixels and
// the version 16. The row is then shrunk to fit the width and centred.
LogoWidget::Row LogoWidget::row() const {
    const double h = _height;
    Row row;
    row.titleFont = KitStyle::text(TextStyleName::f_b_15_black80).font();
    row.titleFont.setBold(true);
    row.versionFont = row.titleFont;
    // Departure: on a page too narrow for the row, all of it smaller by one factor (logo, gap and texts), not its
    // full size: a narrow window would cut the title and the version off at the page's edge.
    const auto measure = [&](double scale) {
        // A font's pixel size must be above 0, hence the floor of 1. Each call also leaves the two
        // fonts at the size it tried, and the code after the loop relies on that.
        row.titleFont.setPixelSize(std::max(1, int(std::lround(0.16 * h * scale))));
        row.versionFont.setPixelSize(std::max(1, int(std::lround(0.08 * h * scale))));
        return (0.5 * h + kLogoGap) * scale + std::max(QFontMetricsF(row.titleFont).horizontalAdvance(_title),
                                                       QFontMetricsF(row.versionFont).horizontalAdvance(_version));
    };
    // The floor keeps the room positive on a very narrow widget, so the factor below cannot become
    // zero or negative.
    const double room = std::max(1.0, width() - 2.0 * kLogoSideMargin);
    double scale = 1;
    // One step may not be enough, since font sizes are rounded to whole pixels. At height 200 with
    // a text 200 wide the row takes 316; in a room of 268 the scale becomes about 0.848 and the
    // fonts 27 and 14 pixels, and the row is measured again. The loop gives up once the scale is
    // 0.2 or less.
    for (double rowWidth = measure(scale); rowWidth > room && scale > 0.2; rowWidth = measure(scale)) {
        scale *= room / rowWidth;
    }
    const double logoSide = 0.5 * h * scale;
    const double gap = kLogoGap * scale;
    const QFontMetricsF titleMetrics(row.titleFont);
    const QFontMetricsF versionMetrics(row.versionFont);
    const double textWidth =
        std::max(titleMetrics.horizontalAdvance(_title), versionMetrics.horizontalAdvance(_version));
    const double left = (width() - (logoSide + gap + textWidth)) / 2;
    // A smaller logo stays centred in the band the full-size one fills: at height 200 that band
    // runs from 60 to 160, so a logo of 80 starts at 70.
    const double top = 0.3 * h + (0.5 * h - logoSide) / 2;
    row.logo = QRectF(left, top, logoSide, logoSide);
    const double textHeight = titleMetrics.height() + 0.08 * h * scale + versionMetrics.height();
    const double x = left + logoSide + gap;
    // The title, the space below it and the version are centred as one block on the logo's middle.
    const double y = top + (logoSide - textHeight) / 2;
    row.title = QRectF(x, y, textWidth + 2, titleMetrics.height());
    row.version = QRectF(x, y + titleMetrics.height() + 0.08 * h * scale, textWidth + 2, versionMetrics.height());
    return row;
}

void LogoWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The local variable hides the method of the same name, so the call needs this->.
    const Row row = this->row();
    // Decoded once, at the size the grow animation ends on; its frames draw it scaled.
    if (_logo.isNull()) {
        const double finalSide = 0.5 * std::max<double>(_finalHeight, _height);
        _logo = ImageLoading::renderAsset(QStringLiteral("assets/images/logo.png"), QSizeF(finalSide, finalSide),
                                          devicePixelRatioF());
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A null image draws nothing, and the next paint tries to load it again.
    if (!_logo.isNull()) {
        painter.drawImage(row.logo, _logo);
    }
    painter.setFont(row.titleFont);
    painter.setPen(KitStyle::color(PaletteColor::c_black80));
    painter.drawText(row.title, Qt::AlignLeft | Qt::AlignVCenter, _title);
    painter.setFont(row.versionFont);
    painter.setPen(KitStyle::color(PaletteColor::c_black60));
    painter.drawText(row.version, Qt::AlignLeft | Qt::AlignVCenter, _version);
}

// The role is read here only, so a change of role shows when the page is next opened. _user is
// declared before _superAdministrator and so is already set when _isSuperAdministrator() reads it.
ContactPage::ContactPage(UserController* user, QWidget* parent)
    : MinePageFrame(QStringLiteral("contactPage"), parent),
      _user(user),
      _title(LocaleMessages::get(LocaleKey::appTitle())),
      _superAdministrator(_isSuperAdministrator()) {
    startGuarded(_loadPackage(), QStringLiteral("ContactPage.package"));
    // Asked once per opening; the page's rebuilds reuse the answer.
    if (_superAdministrator) {
        startGuarded(_loadAdminStats(), QStringLiteral("ContactPage.adminStats"));
    }
}

// Version "1.2.0" with build "45" gives "1.2.0(45)".
QString ContactPage::versionText(const QString& version, const QString& buildNumber) {
    return version + QStringLiteral("(") + buildNumber + QStringLiteral(")");
}

// A missing user counts as an ordinary one.
bool ContactPage::_isSuperAdministrator() const {
    const UserController* user = _user;
    return user != nullptr && user->isSuperAdministrator();
}

// The three answers are awaited in turn and followed by a single rebuild, so they appear together.
// Members are written after each wait, which is why every wait goes through the page's lifetime
// token.
QCoro::Task<void> ContactPage::_loadPackage() {
    const auto life = _life.token();
    const PackageInfo info = co_await life.guard(PackageInfoUtil::getPackageInfo());
    if (!info.version.isEmpty()) {
        _version = versionText(info.version, info.buildNumber);
    }
    if (AppGlobalVarsBase* vars = AppGlobalVarsBase::instance()) {
        _appName = co_await life.guard(vars->getPackageName());
    }
    _buildTime = co_await life.guard(PackageInfoUtil::getBuildTime());
    scheduleRebuild();
}

QCoro::Task<void> ContactPage::_loadAdminStats() {
    const auto life = _life.token();
    // Counted before the wait, so a failed request counts too.
    ++_adminRequests;
    // Static, so that the reference below stays valid for as long as the request runs.
    static const ChargeOverviewApi fallbackApi;
    const ChargeOverviewApi& api = ServiceRegistry::instance().findOr<const ChargeOverviewApi>(fallbackApi);
    // No overlay: the block shows nothing while the answer is pending.
    const RawApiResponse response = co_await life.guard(api.adminStats(UserProfile::kSuperAdministratorType));
    // After a failure _adminStats stays unset, so the page shows no statistics block.
    if (!response.status()) {
        ErrorReport::show(response);
        co_return;
    }
    // Only an object is kept, because buildAmdinStats reads each entry's key and the iterator of a
    // JSON array has none.
    if (response.rawData().is_object()) {
        _adminStats = response.rawData();
        scheduleRebuild();
    }
}

QString ContactPage::title() const {
    return S::current()->contactTitle();
}

void ContactPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitStyle::color(PaletteColor::c_bg_white));
}

// Needs _adminStats to hold a value, which buildBody checks before the call. The block is returned
// without a parent.
QWidget* ContactPage::buildAmdinStats() {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("contactAdminBlock"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(24, 12, 24, 12);
    column->setSpacing(4);
    const auto points = UserCounts::getUserNewCounts(*_adminStats);
    // A missing list and an empty one both leave out the heading and the chart.
    if (points && !points->isEmpty()) {
        column->addWidget(styledLabel(S::current()->contactDailyNewUsers(), TextStyleName::f_14_black80));
        column->addWidget(new UserCountsWidget(*points));
    }
    // One line cut with an ellipsis, at most half the width the page has on the screen (the window
    // on a desktop), following the window as it is resized.
    const auto valueLabel = [](const QString& text) {
        auto* value = new ElidedLabel(text, 1);
        value->setObjectName(QStringLiteral("contactAdminValue"));
        WidgetStyle::setTextStyle(value, TextStyleName::f_12_black60);
        WidgetStyle::setLook(value, {.text = KitStyle::color(PaletteColor::c_red)});
        // A window 700 wide allows 350; below 160 the floor of 80 applies.
        WindowSizeFollower::follow(value, [value](QSize window) { value->setMaximumWidth(std::max(80, window.width() / 2)); });
        // Applies the same limit at once, so it holds before any resize.
        value->setMaximumWidth(std::max(80, screenSizeOf(value).width() / 2));
        return value;
    };
    // The ordered JSON type keeps the rows in the order of the answer.
    for (auto entry = _adminStats->begin(); entry != _adminStats->end(); ++entry) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->addWidget(styledLabel(QString::fromStdString(entry.key()), TextStyleName::f_12_black40));
        line->addStretch(1);
        // Every entry's value as its text, the daily list too: one line, cut with an ellipsis.
        line->addWidget(valueLabel(jsonText(entry.value())));
        column->addWidget(row);
    }
    return block;
}

void ContactPage::buildBody(QVBoxLayout* column) {
    const auto s = S::current();
    _logo = new LogoWidget(_appName.value_or(_title), _version, _superAdministrator ? 120 : 200, !_logoGrown);
    // Set on the first build, so later rebuilds create the logo at its final height and do not
    // grow it again.
    _logoGrown = true;
    column->addWidget(_logo);
    column->addSpacing(_superAdministrator ? 0 : 60);

    const QString email = LocaleMessages::get(LocaleKey::appContactEmail(), QString());
    QWidget* mail = styledLabel(email, TextStyleName::f_15_blue1);
    // Without an address the label stays plain, with no mail link around it.
    if (!email.isEmpty()) {
        mail = MailUtil::wrapMailto(mail, email);
    }
    // The address is captured by value because the tap comes after this method has returned.
    QWidget* copyMail = TapArea::around(styledLabel(s->contactCopy(), TextStyleName::f_12_blue1),
                                        {.onTap = [email] { copyText(email); }, .radius = 4});
    column->addWidget(centredRow({mail, copyMail}));

    auto* group = new QWidget;
    auto* groupLine = new QHBoxLayout(group);
    groupLine->setContentsMargins(0, 0, 0, 0);
    groupLine->setSpacing(0);
    groupLine->addWidget(styledLabel(S::current()->contactChatGroup() + kChatGroup, TextStyleName::f_15_black80));
    groupLine->addWidget(styledLabel(QStringLiteral("  ") + s->contactCopy(), TextStyleName::f_12_blue1));
    column->addWidget(centredRow({TapArea::around(group, {.onTap = [] { copyText(kChatGroup); }, .radius = 4})}));

    // Empty until _loadPackage has finished; the rebuild it schedules adds the row.
    if (!_buildTime.isEmpty()) {
        column->addWidget(centredRow({styledLabel(_buildTime, TextStyleName::f_12_black40)}));
    }

    // Keeps adminBlock() null for as long as no block is built.
    _adminBlock = nullptr;
    if (_superAdministrator && _adminStats) {
        _adminBlock = buildAmdinStats();
        column->addWidget(_adminBlock);
    }
    // Takes up the spare height, which pushes the agreement and the footer to the bottom.
    column->addStretch(1);

    const QString tail = s->contactAgreementTail();
    const QString link = S::current()->contactAgreementHead() + joinTexts({_title, tail});
    // The handler holds its own copy of the title and so does not depend on the page.
    QWidget* agreement = TapArea::around(styledLabel(link, TextStyleName::f_12_blue1), {.onTap = [title = _title] {
        startGuarded(PrivacyUtils::gotoPrivacyPage(title), QStringLiteral("ContactPage.agreement"));
    }});
    column->addWidget(centredRow({agreement}));

    auto* footer = new QWidget;
    auto* lines = new QVBoxLayout(footer);
    lines->setContentsMargins(0, 4, 0, 8);
    lines->setSpacing(2);
    for (const QString& text : {LocaleMessages::get(LocaleKey::appCopyrightCn(), QString()),
                                LocaleMessages::get(LocaleKey::appCopyrightEn(), QString()), kSiteRegistration}) {
        auto* label = styledLabel(text, TextStyleName::f_12_black40);
        label->setAlignment(Qt::AlignCenter);
        lines->addWidget(label);
    }
    _footer = TapArea::around(footer, {.onTap =
                                           [] {
                                               // Each tap asks checkMultiClick, and only a true
                                               // answer sets the flag. Nothing here sets it back.
                                               if (ClickUtils::checkMultiClick()) {
                                                   if (AppGlobalVarsBase* vars = AppGlobalVarsBase::instance()) {
                                                       vars->setShowTestPage(true);
                                                   }
                                               }
                                           },
                                       .feedback = false});
    column->addWidget(_footer);
}
