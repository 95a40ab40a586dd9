// Consent for one run: the dialog (its texts, its links, no closing beside it), the tick row, the
// check before a submission, and the stored answer.

#include "app/generated/l10n.h"
#include "app/utils/privacy/privacy_dialog.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/ui/views/icon_button_checked_circle.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/views/link_text.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/locale/locale_messages.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/url_util.h"
#include "common/ui/web_view/web_view_main.h"
#include "common/utils/storage/preference_store.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/support/log_scope.h"
#include "tests/support/look_grabs.h"
#include "tests/support/recording_toast.h"
#include "tests/support/stack_window.h"

#include <QLayout>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

class PrivacyLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl&) override { return true; }
    bool launch(const QUrl& url, LaunchMode, const QString& title) override {
        launched.push_back({url, title});
        return true;
    }
    std::vector<std::pair<QUrl, QString>> launched;
};

// The smallest route table: what the web-page helper needs.
class PrivacyRoutes : public RouteMapBase {
public:
    PrivacyRoutes()
        : RouteMapBase({{QStringLiteral("/web"), [](QWidget* parent) { return WebViewMain::fromRoute(parent); }}}, RouteNames{QStringLiteral("/splash"), QStringLiteral("/home"), QStringLiteral("/login"),
                                      QStringLiteral("/web"), QStringLiteral("/setting/local_test_page")}) {
        registerInstance(this);
    }
};

// The settings object as the shell makes it, with the title the dialog shows.
class PrivacySettings : public AppGlobalVarsBase {
public:
    PrivacySettings() {
        LocaleMessages::set(QStringLiteral("APP_TITLE"),
                            {{QStringLiteral("zh"), QStringLiteral("Wrenfold")}, {QStringLiteral("en"), QStringLiteral("Tallowmere")}});
    }
};

void speakPrivacy(const QString& language) {
    LanguageScope::switchLanguage(language);
    S::load(QLocale(language));
}

class PrivacyUtilsTest : public ::testing::Test {
protected:
    PrivacyUtilsTest() {
        EXPECT_TRUE(dir.isValid());
        runTask(SharedPreferenceUtils::init(PreferenceOptions{dir.path(), false}));
        speakPrivacy(QStringLiteral("zh"));
        // Every test is a new run of the application.
        PrivacyUtils::isAgreePrivacy().set(false);
    }
    ~PrivacyUtilsTest() override {
        PrivacyUtils::isAgreePrivacy().set(false);
        SharedPreferenceUtils::close();
        speakPrivacy(QStringLiteral("zh"));
    }

    PrivacyDialog* dialog() const { return window.shown<PrivacyDialog>(); }
    static void tap(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton);
        flushEvents();
    }
    static void openDialogFrom(QWidget* context) {
        PrivacyUtils::showPrivacyDialogIfNeeded(context);
        flushEvents();
    }
    std::optional<bool> stored() const {
        const auto entry = SharedPreferenceUtils::store()->entry(SharedPreferenceUtils::kKeyAgreePrivacy);
        return entry ? std::optional<bool>(entry->value.toBool()) : std::nullopt;
    }
    int pushStarts() const { return LogScope::lines().filter(QStringLiteral("PushUtil.enablePush = true")).size(); }

    QTemporaryDir dir;
    LogScope logs{true};
    ScopedRecordingToast toasts;
    std::shared_ptr<PrivacyLauncher> launcher = std::make_shared<PrivacyLauncher>();
    ScopedService<UrlLauncher> launcherScope{launcher};
    PrivacySettings settings;
    PrivacyRoutes routes;
    StackWindow window{QSize(420, 800)};
};

}  // namespace

TEST_F(PrivacyUtilsTest, EveryRunAsksAgainAndDisagreeingBlocksTheSubmission) {
    // Agreed in an earlier run: this run starts without consent all the same.
    runTask(SharedPreferenceUtils::saveIsAgreePrivacy(true));
    EXPECT_FALSE(PrivacyUtils::isAgreePrivacyValue());
    QWidget* row = PrivacyUtils::rowCheckAgreePrivacy(window.stack());
    openDialogFrom(window.stack());
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->titleLabel()->text(), QStringLiteral("温馨提醒"));

    // A tap beside it leaves it open.
    window.tapOutside();
    ASSERT_NE(dialog(), nullptr);

    tap(dialog()->disagreeButton());
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(PrivacyUtils::isAgreePrivacyValue());
    EXPECT_EQ(stored(), std::optional<bool>(false));
    const std::size_t toastsBefore = toasts->shown.size();
    EXPECT_FALSE(PrivacyUtils::checkAgreePrivacy());
    EXPECT_EQ(PrivacyUtils::consentRequestText(), QStringLiteral("请先同意《用户协议和隐私政策》"));
    speakPrivacy(QStringLiteral("en"));
    EXPECT_FALSE(PrivacyUtils::checkAgreePrivacy());
    EXPECT_EQ(PrivacyUtils::consentRequestText(), QStringLiteral("请先Agree《User agreement and privacy policy》"));
    // Checking shows nothing: the screen that asked does.
    EXPECT_EQ(toasts->shown.size(), toastsBefore);
    delete row;
}

TEST_F(PrivacyUtilsTest, TheRowsLinkOpensTheDialogWhoseAgreeTicksTheRowAndStartsPush) {
    QWidget* row = PrivacyUtils::rowCheckAgreePrivacy(window.stack());
    row->show();
    auto* tick = row->findChild<IconButtonCheckedCircle*>(QStringLiteral("privacyAgreeTick"));
    auto* link = row->findChild<QWidget*>(QStringLiteral("privacyAgreeLink"));
    ASSERT_NE(tick, nullptr);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(row->findChildren<QLabel*>().at(0)->text(), QStringLiteral("已阅读并同意"));

    tap(link);
    ASSERT_NE(dialog(), nullptr);
    const int startsBefore = pushStarts();
    tap(dialog()->agreeButton());
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(PrivacyUtils::isAgreePrivacyValue());
    EXPECT_TRUE(PrivacyUtils::checkAgreePrivacy());
    EXPECT_EQ(stored(), std::optional<bool>(true));
    EXPECT_EQ(pushStarts(), startsBefore + 1);

    // The tick flips the consent; every change is stored, every tick on starts push again.
    tap(tick);
    EXPECT_FALSE(PrivacyUtils::isAgreePrivacyValue());
    EXPECT_EQ(stored(), std::optional<bool>(false));
    tap(tick);
    EXPECT_TRUE(PrivacyUtils::isAgreePrivacyValue());
    EXPECT_EQ(stored(), std::optional<bool>(true));
    EXPECT_EQ(pushStarts(), startsBefore + 2);

    // With consent the page opens no dialog.
    openDialogFrom(window.stack());
    EXPECT_EQ(dialog(), nullptr);
    delete row;
}

// The row keeps its parts on one line where they fit and moves the link to a line of its own in a
// narrow window, whole.
TEST_F(PrivacyUtilsTest, TheRowWrapsTheLinkInANarrowWindow) {
    speakPrivacy(QStringLiteral("en"));
    std::unique_ptr<QWidget> row(PrivacyUtils::rowCheckAgreePrivacy(window.stack()));
    auto* tick = row->findChild<IconButtonCheckedCircle*>(QStringLiteral("privacyAgreeTick"));
    auto* link = row->findChild<QWidget*>(QStringLiteral("privacyAgreeLink"));
    ASSERT_NE(tick, nullptr);
    ASSERT_NE(link, nullptr);
    const auto lay = [&](int width) {
        ASSERT_TRUE(row->hasHeightForWidth());
        const QRect area(0, 0, width, row->heightForWidth(width));
        row->setGeometry(area);
        row->layout()->setGeometry(area);
    };
    lay(600);
    EXPECT_EQ(link->geometry().center().y(), tick->geometry().center().y());
    const int oneLine = row->height();
    const int narrow = link->width() + 20;
    lay(narrow);
    EXPECT_GT(link->geometry().top(), tick->geometry().bottom());
    EXPECT_TRUE(row->rect().contains(link->geometry())) << link->geometry().right() << " of " << narrow;
    EXPECT_GT(row->height(), oneLine);
}

TEST_F(PrivacyUtilsTest, AnAgreeActionReplacesTheDefault) {
    int agreed = 0;
    runTask(PrivacyUtils::showPrivacyDialog(window.stack(), [&agreed] { ++agreed; }));
    flushEvents();
    ASSERT_NE(dialog(), nullptr);
    tap(dialog()->agreeButton());
    EXPECT_EQ(agreed, 1);
    // The given action decides: the dialog stays and nothing is recorded.
    EXPECT_NE(dialog(), nullptr);
    EXPECT_FALSE(PrivacyUtils::isAgreePrivacyValue());
    EXPECT_FALSE(stored().has_value());
}

TEST_F(PrivacyUtilsTest, TextsInBothLanguagesAndTheLinksOpenTheAgreementInTheBrowser) {
    const QString zh = PrivacyDialog::bodyHtml(QStringLiteral("Wrenfold"), Qt::black, Qt::blue);
    EXPECT_TRUE(zh.contains(QStringLiteral("欢迎来到Wrenfold")));
    EXPECT_TRUE(zh.contains(QStringLiteral("我们深知个人信息对你的重要性，也感谢你对我们的信任。为了更好地保护你的权益，同时遵守相关监管的要求，我们将通过")));
    EXPECT_EQ(zh.count(QStringLiteral(">《Wrenfold用户协议和隐私政策》</a>")), 2);
    EXPECT_TRUE(zh.contains(QStringLiteral("更多详情，敬请查阅<a")));
    EXPECT_TRUE(zh.contains(QStringLiteral("</a>全文。")));
    EXPECT_TRUE(zh.contains(QStringLiteral("text-decoration:underline")));

    speakPrivacy(QStringLiteral("en"));
    const QString en = PrivacyDialog::bodyHtml(QStringLiteral("Tallowmere"), Qt::black, Qt::blue);
    EXPECT_TRUE(en.contains(QStringLiteral("Welcome to Tallowmere")));
    EXPECT_TRUE(en.contains(QStringLiteral(" we will explain to you through <a")));
    EXPECT_EQ(en.count(QStringLiteral(">《TallowmereUser Agreement And Privacy Policy》</a>")), 2);
    EXPECT_TRUE(en.contains(QStringLiteral("</a> how we will collect")));
    EXPECT_TRUE(en.contains(QStringLiteral("For more details, please refer to<a")));

    openDialogFrom(window.stack());
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->titleLabel()->text(), QStringLiteral("Reminder"));
    emit dialog()->body()->linkActivated(QStringLiteral("agreement"));
    flushEvents();
    // The agreement goes straight to the browser, titled; the desktop shows no web page.
    EXPECT_EQ(qobject_cast<WebViewMain*>(PageStack::main()->top()->widget()), nullptr);
    ASSERT_EQ(launcher->launched.size(), 1u);
    const QUrl opened = launcher->launched[0].first;
    EXPECT_EQ(opened.adjusted(QUrl::RemoveQuery), QUrl(AppGlobalVarsBase::instance()->agreementUrl));
    EXPECT_EQ(launcher->launched[0].second, QStringLiteral("《TallowmereUser Agreement And Privacy Policy》"));
    // The link leaves the dialog open.
    EXPECT_NE(dialog(), nullptr);
    runTask(PrivacyUtils::gotoPrivacyPage(QStringLiteral("Contact")));
    flushEvents();
    EXPECT_EQ(launcher->launched.back().second, QStringLiteral("《ContactUser Agreement And Privacy Policy》"));
}

// By the keys the dialog's body is its two links: Tab comes in on the first link (never on the text
// before it), goes on to the second and then to the buttons, and the ring shows round the link the
// keys are on, not Qt's dotted frame. Enter on a link opens the agreement.
TEST_F(PrivacyUtilsTest, TheKeysReachEachLinkWithTheRingAndOpenIt) {
    FocusRing::install();
    openDialogFrom(window.stack());
    ASSERT_NE(dialog(), nullptr);
    QWidget* body = dialog()->body();
    const QRect area(body->mapTo(dialog(), QPoint()), body->size());
    const QImage before = dialog()->grab().toImage();
    const QColor highlight = body->palette().color(QPalette::Highlight);
    // Where the body changed from the picture without focus into the highlight colour: the ring.
    const auto ringBox = [&] {
        const QImage now = dialog()->grab().toImage();
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = now.pixelColor(x, y);
                if (c != before.pixelColor(x, y) && std::abs(c.red() - highlight.red()) + std::abs(c.green() - highlight.green()) +
                                                            std::abs(c.blue() - highlight.blue()) < 90) {
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box;
    };
    const auto tab = [](Qt::Key key = Qt::Key_Tab) {
        QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        flushEvents();
        return QApplication::focusWidget();
    };
    // The stops as Tab meets them: the first link, the second, then the buttons.
    QWidget* firstStop = tab();
    const QRect firstRing = ringBox();
    QWidget* secondStop = tab();
    const QRect secondRing = ringBox();
    EXPECT_EQ(firstStop, body);
    EXPECT_EQ(secondStop, body);
    EXPECT_FALSE(firstRing.isEmpty()) << "a stop that shows nothing";
    EXPECT_FALSE(secondRing.isEmpty());
    EXPECT_LT(firstRing.top(), secondRing.top()) << "the second link is further down";
    EXPECT_EQ(tab(), dialog()->disagreeButton());
    EXPECT_TRUE(ringBox().isEmpty());
    // Back onto the body by Backtab: its last link.
    EXPECT_EQ(tab(Qt::Key_Backtab), body);
    EXPECT_EQ(ringBox(), secondRing);
    QTest::keyClick(body, Qt::Key_Return);
    flushEvents();
    ASSERT_EQ(launcher->launched.size(), 1u);
    EXPECT_EQ(launcher->launched[0].first.adjusted(QUrl::RemoveQuery), QUrl(AppGlobalVarsBase::instance()->agreementUrl));
    EXPECT_NE(dialog(), nullptr);
}

TEST(PrivacyLooks, DialogAndRow) {
    LookGrabs::setUp();
    PrivacySettings settings;
    PrivacyRoutes routes;
    StackWindow window(QSize(400, 720));
    LookGrabs::everyLook(QStringLiteral("privacy"), QStringLiteral("consent_dialog"), [&](Look& look) {
        S::load(QLocale(LocaleMessages::currentCode()));
        PrivacyUtils::isAgreePrivacy().set(false);
        window.reshape(QSize(400, 720));
        auto* page = window.stack()->currentPage()->widget();
        auto* row = PrivacyUtils::rowCheckAgreePrivacy(page);
        row->setParent(page);
        row->setGeometry(20, 20, 360, 40);
        row->show();
        PrivacyUtils::showPrivacyDialogIfNeeded(page);
        flushEvents();
        EXPECT_NE(window.shown<PrivacyDialog>(), nullptr);
        look.grab(&window.window());
        look.showsTexts({S::current()->privacyDialogTitle()});
        look.nothingClipped();
    });
    S::load(QLocale(QStringLiteral("zh")));
    LookGrabs::tearDown();
}
