/*
 * Checks how a mail request leaves the application: as a mailto link given to the launcher, or
 * through a registered MailComposer when there is one. sendMail ends in a response or a MailError,
 * and the tests confirm that it shows no toast itself. Each send is run to its end with runTask,
 * after which the recording launcher, logger and toasts of the fixture are read. The last test
 * takes the other way in, a click on a label wrapped by wrapMailto.
 */
#include "app/utils/mail/mail_util.h"
#include "app/generated/l10n.h"
#include "common/ui/router/url_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/log_scope.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <QLabel>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

class MailUtilTest : public ::testing::Test {
protected:
    // The Chinese catalogue is loaded because the failure text is compared word for word.
    MailUtilTest() { S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt}); }

    ScopedRecordingLauncher launcher;
    ScopedRecordingToast toasts;
    // Must stay above logScope: members are initialised in the order of declaration, and logScope
    // takes this pointer.
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    LogScope logScope{true, logger};
};

TEST_F(MailUtilTest, DesktopHandsTheMailToTheMailProgram) {
    EXPECT_FALSE(MailUtil::mailComplexSupported());
    // The subject and body hold &, =, % and a line break, which would break up or garble the query
    // if they went in raw.
    const MailRequest request{.subject = QStringLiteral("账单 July & more"),
                              .recipients = {QStringLiteral("a@example.com"), QStringLiteral("b@example.org")},
                              .ccRecipients = {QStringLiteral("c@example.com")},
                              .body = QStringLiteral("line 1\nline 2 = 100%")};
    // Handing over a link tells nothing about whether the mail was sent, hence unknown.
    EXPECT_EQ(runTask(MailUtil::sendMail(request)).value(), MailResponse::unknown);

    ASSERT_EQ(launcher->launched.size(), 1U);
    const QUrl url = launcher->launched.front();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("a@example.com,b@example.org"));
    const QUrlQuery query(url);
    // FullyDecoded is needed for an exact comparison, because the default form leaves some escapes
    // standing, such as %25 for a percent sign.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("cc"), QUrl::FullyDecoded), QStringLiteral("c@example.com"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), request.subject);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), request.body);
    // A list that was not given leaves its field out altogether instead of adding an empty one.
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("bcc")));
    EXPECT_TRUE(toasts->shown.empty());
    EXPECT_TRUE(logger->texts(LogLevel::debug).contains(QStringLiteral("a@example.com, b@example.org -> unknown")));
}

TEST_F(MailUtilTest, AnAddressCannotAddFieldsOfItsOwn) {
    // In a link ? starts the query and & parts its fields. Both must be escaped inside the
    // address, so that the query holds the subject alone and the whole text decodes back as the
    // path.
    const QUrl url = MailUtil::mailtoUrl(
        {.subject = QStringLiteral("hi"), .recipients = {QStringLiteral("a@example.com?bcc=spy@example.net&x=")}});
    const QUrlQuery query(url);
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("bcc")));
    EXPECT_EQ(query.queryItems().size(), 1);
    EXPECT_EQ(url.path(QUrl::FullyDecoded), QStringLiteral("a@example.com?bcc=spy@example.net&x="));
}

TEST_F(MailUtilTest, FailuresEndAsComposerFailedWithTheirText) {
    struct Case {
        const char* name;
        MailRequest request;
        bool launcherAccepts;
    };
    // In the second case the launcher would accept, so the failure comes from the attachment,
    // which the mailto way does not carry.
    const Case cases[] = {
        {"no mail program", {.recipients = {QStringLiteral("a@example.com")}}, false},
        {"attachments", {.recipients = {QStringLiteral("a@example.com")}, .attachments = {QStringLiteral("/tmp/x.csv")}},
         true},
    };
    for (const Case& c : cases) {
        // The cases share one launcher and one toast list, so both are reset before each run.
        launcher->accepts = c.launcherAccepts;
        launcher->launched.clear();
        toasts->shown.clear();
        const MailResult result = runTask(MailUtil::sendMail(c.request));
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(result.error(), MailError::composerFailed) << c.name;
        EXPECT_EQ(MailUtil::errorText(result.error()), QStringLiteral("调用系统邮件程序错误。")) << c.name;
        EXPECT_TRUE(launcher->launched.empty()) << c.name;
        EXPECT_TRUE(toasts->shown.empty()) << c.name;
    }
    // The logger is not cleared between the cases: one error line for each.
    EXPECT_EQ(logger->texts(LogLevel::error).size(), 2);
}

// A composer of a phone system, replaced.
class FakeComposer : public MailComposer {
public:
    QCoro::Task<MailResponse> send(MailRequest request) override {
        // The request is stored before the throw, so a failing call is recorded too. As this is a
        // coroutine, the exception reaches whoever awaits the task.
        requests.push_back(request);
        if (fails) {
            throw std::runtime_error("composer gone");
        }
        co_return MailResponse::sent;
    }
    bool fails = false;
    std::vector<MailRequest> requests;
};

TEST_F(MailUtilTest, RegisteredComposerAnswers) {
    auto composer = std::make_shared<FakeComposer>();
    ScopedService<MailComposer> scope(composer);
    const MailRequest request{.subject = QStringLiteral("CSV"), .attachments = {QStringLiteral("/tmp/x.csv")}};
    // The same kind of request that fails without a composer succeeds here, attachment included.
    EXPECT_EQ(runTask(MailUtil::sendMail(request)).value(), MailResponse::sent);
    ASSERT_EQ(composer->requests.size(), 1U);
    EXPECT_EQ(composer->requests.front().attachments, request.attachments);

    // The exception of the composer must come back as an error value, and sendMail must not fall
    // back to a mailto link, as the empty launcher shows.
    composer->fails = true;
    const MailResult failed = runTask(MailUtil::sendMail(request));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), MailError::composerFailed);
    EXPECT_TRUE(toasts->shown.empty());
    EXPECT_TRUE(launcher->launched.empty());
}

TEST_F(MailUtilTest, TappedAddressOpensAMail) {
    QLabel label(QStringLiteral("support@example.com"));
    // The label is never shown or laid out, so it gets a size that the click in its middle can
    // hit.
    label.resize(200, 20);
    EXPECT_EQ(MailUtil::wrapMailto(&label, QStringLiteral("support@example.com")), &label);
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&label, Qt::LeftButton);
    // Lets work that the click has queued run before the launcher is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(launcher->launched.size(), 1U);
    EXPECT_EQ(launcher->launched.front().toString(), QStringLiteral("mailto:support@example.com"));
    EXPECT_TRUE(logger->texts(LogLevel::debug).contains(QStringLiteral("mailto: support@example.com <- true")));

    // No address: the text stays as it is.
    QLabel plain(QStringLiteral("-"));
    plain.resize(200, 20);
    EXPECT_EQ(MailUtil::wrapMailto(&plain, QString()), &plain);
    QTest::mouseClick(&plain, Qt::LeftButton);
    QCoreApplication::processEvents();
    // Still the one launch from the first label.
    EXPECT_EQ(launcher->launched.size(), 1U);
    EXPECT_NE(plain.cursor().shape(), Qt::PointingHandCursor);
}

}  // namespace
