/*
 * Opens the web page through a real page stack and checks what becomes of the address: a web
 * address goes to the system's browser, another one is refused. A recorder stands in as the
 * launcher service, so a test sees which addresses were handed over and can make a launch fail.
 * The fixture sets language, app title and launcher first; open() then builds stack, route and
 * page and flushes the events, after which status and texts can be read.
 */
#include "common/ui/style/kit_style.h"
#include "common/ui/web_view/web_view_main.h"
#include "common/utils/locale/locale_messages.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/url_util.h"
#include "common/utils/locale/kit_texts.h"
#include "tests/support/look_grabs.h"
#include "tests/support/recording_toast.h"
#include "tests/support/started_task.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The system's browser, recorded; it opens what it is given unless told not to.
class RecordingLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) override { return url.isValid(); }
    bool launch(const QUrl& url, LaunchMode, const QString&) override {
        // Recorded before the answer is given, so a launch reported as failed is counted as well.
        launched.push_back(url.toString());
        return opens;
    }
    std::vector<QString> launched;
    bool opens = true;
};

class WebViewMainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }

    void SetUp() override {
        // The page falls back to this title when its route carries none.
        LocaleMessages::set(QStringLiteral("APP_TITLE"), {{QStringLiteral("zh"), QStringLiteral("记账本")},
                                                          {QStringLiteral("en"), QStringLiteral("Ledger")}});
    }

    // The page on a page stack, as the route table opens it.
    WebViewMain* open(const QString& url, const QString& title) {
        // The stack of an earlier call is destroyed here, so a page pointer from that call must
        // not be used any more.
        stack = std::make_unique<PageStack>();
        stack->resize(420, 560);
        QVariantMap arguments{{QStringLiteral("url"), url}};
        // A null title leaves the argument out altogether, which is how the tests reach the
        // default title.
        if (!title.isNull()) {
            arguments.insert(QStringLiteral("title"), title);
        }
        stack->push(new PageRoute(RouteKind::page, QStringLiteral("/web"), arguments, &WebViewMain::fromRoute, true));
        stack->show();
        flushEvents();
        return qobject_cast<WebViewMain*>(stack->top()->widget());
    }

    // Members are destroyed in reverse order: the stack goes first, while language, launcher and
    // toasts are still in place for its page.
    LanguageScope language{QStringLiteral("zh")};
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    ScopedService<UrlLauncher> launcherScope{launcher};
    ScopedRecordingToast toasts;
    std::unique_ptr<PageStack> stack;
};

TEST_F(WebViewMainTest, WebAddressGoesToTheBrowserWithTheTitleShown) {
    WebViewMain* page = open(QStringLiteral("https://www.example.com/help?t=202403011200"), QStringLiteral("帮助"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("帮助"));
    EXPECT_NE(page->findChild<QLabel*>(QStringLiteral("appBarTitle")), nullptr);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("appBarTitle"))->text(), QStringLiteral("帮助"));
    // One entry without a click: the page launches by itself when opened, and the query arrives
    // unchanged.
    EXPECT_EQ(launcher->launched, std::vector<QString>{QStringLiteral("https://www.example.com/help?t=202403011200")});
    EXPECT_EQ(page->status(), WebViewMain::Status::opened);
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("已在系统浏览器中打开"));

    // Shown again (back from another page) it does not open twice; the button does.
    page->hide();
    page->show();
    flushEvents();
    EXPECT_EQ(launcher->launched.size(), 1U);
    QTest::mouseClick(page->openButton(), Qt::LeftButton);
    flushEvents();
    EXPECT_EQ(launcher->launched.size(), 2U);

    // The browser that does not open it: said so.
    launcher->opens = false;
    QTest::mouseClick(page->openButton(), Qt::LeftButton);
    flushEvents();
    EXPECT_EQ(page->status(), WebViewMain::Status::failed);
}

TEST_F(WebViewMainTest, OtherSchemesAreRefusedAndTheTitleDefaults) {
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@example.com", "quillbook://pay",
                                "https://", "", "ftp://example.com/a"}) {
        WebViewMain* page = open(QString::fromUtf8(address), QString());
        ASSERT_NE(page, nullptr) << address;
        EXPECT_EQ(page->status(), WebViewMain::Status::refused) << address;
        EXPECT_FALSE(page->openButton()->isVisible()) << address;
        EXPECT_EQ(page->title(), QStringLiteral("记账本")) << address;
    }
    // One launcher serves the whole loop, so this covers the seven addresses together.
    EXPECT_TRUE(launcher->launched.empty());
    EXPECT_TRUE(WebViewMain::isWebAddress(QStringLiteral("http://127.0.0.1:18765/a")));
    // After a single slash the rest is a path, so the address has no host; a web scheme alone is
    // not enough.
    EXPECT_FALSE(WebViewMain::isWebAddress(QStringLiteral("HTTPS:/no-host")));
}

TEST_F(WebViewMainTest, Pictures) {
    LookGrabs::everyLook(QStringLiteral("web_view"), QStringLiteral("web_opened"), [this](Look& look) {
        open(QStringLiteral("https://www.example.com/agreement.html"), zhEn(QStringLiteral("用户协议"), QStringLiteral("User agreement")));
        look.grab(stack.get());
        look.showsTexts(
            {zhEn(QStringLiteral("用户协议"), QStringLiteral("User agreement")), KitText::webOpened.text()});
        look.nothingClipped();
        // The page goes before the next look begins, so that look gets a page built anew.
        stack.reset();
    });
    LookGrabs::everyLook(QStringLiteral("web_view"), QStringLiteral("web_refused"), [this](Look& look) {
        open(QStringLiteral("file:///etc/passwd"), QString());
        look.grab(stack.get());
        look.showsTexts({KitText::webAddressRefused.text()});
        look.nothingClipped();
        stack.reset();
    });
}

}  // namespace
