/*
 * Checks how raw error texts become the messages a user sees. A text is matched against items made
 * of keywords, and the item found gives a translation that depends on the language and the network
 * status, or an empty text when the error should stay silent. A text that matches no item comes
 * back unchanged. Language and status are shared by the whole process: use() sets them before each
 * group of calls and TearDown puts them back. The last test follows the result into
 * ToastUtils::error.
 */
#include "common/ui/toast/toast_utils.h"
#include "build_settings.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/locale/error_translator/error_translator.h"
#include "common/utils/locale/locale_util.h"
#include "tests/support/recording_toast.h"

#include <gtest/gtest.h>

namespace {

class ErrorTranslatorTest : public ::testing::Test {
protected:
    // Both settings outlive the test object, so without this the next test would start with the
    // last language and status used here.
    void TearDown() override {
        AppGlobalVarsBase::networkStatus().set(NetworkStatus::connecting);
        LocaleUtil::storeLocaleConfig(QStringLiteral("auto"));
    }
    static void use(const QString& language, NetworkStatus status) {
        LocaleUtil::storeLocaleConfig(language);
        AppGlobalVarsBase::networkStatus().set(status);
    }
};

TEST_F(ErrorTranslatorTest, ItemsAreKeyedByTheirLowerCaseKeywords) {
    // An assertion, because front() and back() below need a list that is not empty.
    ASSERT_EQ(errorTranslator().size(), 12u);
    EXPECT_EQ(errorTranslator().front(), &errorSSOUrlExpired());
    EXPECT_EQ(errorTranslator().back(), &errorServiceSQLException());
    // The key is a fixed prefix followed by the item's keywords in lower case, joined with "|".
    EXPECT_EQ(errorServiceSQLException().key(), QStringLiteral("__errorTranslatorItem_error|database|sql"));
    EXPECT_EQ(errorSSOUrlExpired().keywords().front(), QStringLiteral("httpexception"));
    EXPECT_EQ(errorConnectionRefused().type(), ErrorTranlationType::network);
    EXPECT_EQ(errorTokenException().type(), ErrorTranlationType::service);
}

TEST_F(ErrorTranslatorTest, TextTimesNetworkStatusTimesLanguage) {
    // Holds the expected result for two languages and two network states. An empty result means
    // the error is silenced, and a result equal to the text means no item matched.
    struct Case {
        QString text;
        QString zhReady;
        QString enReady;
        QString zhFailed;
        QString enFailed;
    };
    const QString sqlZh = QStringLiteral("网络错误：服务数据异常");
    const QString sqlEn = QStringLiteral("Network Error: remote data exception");
    const QString tokenZh = QStringLiteral("登录已过期，请重新登录。");
    const QString tokenEn = QStringLiteral("Token expired. Relogin please.");
    const QString unmatched = QStringLiteral("[10003]: 账本不存在");
    // Contains "error" and "sql" but not "database". An item needs each of its keywords, so this
    // text stays as it is.
    const QString errorSqlOnly = QStringLiteral("Error in SQL statement");
    // Has the exception name and the 403 of an expired link but a different host, so it has to be
    // shown unchanged.
    const QString otherHost = QStringLiteral("HttpException: 403 https://api.example.org/a.png");
    // The object store's expired link is silenced only when its host is set.
    const QString storeHost = QStringLiteral(QB_OBJECT_STORE_HOST);
    // Uses the configured host if there is one and a sample host otherwise, so the same row works
    // in both kinds of build.
    const QString expiredLink = QStringLiteral("HttpException: 403 https://") +
                                (storeHost.isEmpty() ? QStringLiteral("files.example.com") : storeHost) +
                                QStringLiteral("/a.png?Expires=1");
    const QString expiredShown = storeHost.isEmpty() ? expiredLink : QString();
    // Connection errors have empty results in the failed columns, since they are silenced while
    // the network is known to be down; service errors read the same in both states. Matching
    // ignores case and word order: "SQL syntax ERROR near DATABASE" satisfies error, database and
    // sql. The second row contains both "connection closed" and "connection refused", and the
    // closed item has to win.
    const std::vector<Case> cases = {
        {QStringLiteral("Socket error: Connection REFUSED by host"), QStringLiteral("网络错误：服务连接暂时中断"),
         QStringLiteral("Network Error: connection refused"), {}, {}},
        {QStringLiteral("connection closed before full header; connection refused"),
         QStringLiteral("网络错误：连接被关闭"), QStringLiteral("Network Error: connection closed"), {}, {}},
        {QStringLiteral("Failed host lookup: 'api'"), QStringLiteral("网络错误：无法解析域名"),
         QStringLiteral("Network Error: failed host lookup"), {}, {}},
        {QStringLiteral("No route to host"), QStringLiteral("网络错误：您似乎没有连上网络"),
         QStringLiteral("Network Error: No route to host"), {}, {}},
        {QStringLiteral("Connection attempt cancelled"), {}, {}, {}, {}},
        {QStringLiteral("[500]: SQL syntax ERROR near DATABASE"), sqlZh, sqlEn, sqlZh, sqlEn},
        {QStringLiteral("[10005]: jwt String argument cannot be null or empty."), tokenZh, tokenEn, tokenZh, tokenEn},
        {QStringLiteral("Remote exception: NullPointer"), QStringLiteral("网络错误：服务内部异常"),
         QStringLiteral("Network Error: remote exception"), QStringLiteral("网络错误：服务内部异常"),
         QStringLiteral("Network Error: remote exception")},
        {QStringLiteral("A RenderFlex overflowed by 12 pixels"), {}, {}, {}, {}},
        {expiredLink, expiredShown, expiredShown, expiredShown, expiredShown},
        {otherHost, otherHost, otherHost, otherHost, otherHost},
        {errorSqlOnly, errorSqlOnly, errorSqlOnly, errorSqlOnly, errorSqlOnly},
        {unmatched, unmatched, unmatched, unmatched, unmatched},
    };
    for (const auto& c : cases) {
        const std::vector<std::tuple<QString, NetworkStatus, QString>> runs = {
            {QStringLiteral("zh"), NetworkStatus::ready, c.zhReady},
            {QStringLiteral("en"), NetworkStatus::ready, c.enReady},
            {QStringLiteral("zh"), NetworkStatus::failed, c.zhFailed},
            {QStringLiteral("en"), NetworkStatus::failed, c.enFailed},
        };
        for (const auto& [language, status, expected] : runs) {
            // Set again for each run, because the translation depends on the language and status
            // at the time of the call.
            use(language, status);
            EXPECT_EQ(tryMatchErrorTranslator(c.text), expected)
                << c.text.toStdString() << " / " << language.toStdString() << " / " << int(status);
        }
    }
}

TEST_F(ErrorTranslatorTest, AnEmptyKeywordMatchesNothing) {
    // Written in lower case because the keywords are stored that way, while the items below are
    // built from mixed case.
    const QString link = QStringLiteral("httpexception: 403 https://files.example.com/a.png?expires=1");
    // Qt finds an empty string in any text, so a plain search would let this item match each 403
    // link. An empty keyword therefore has to count as a miss, which is what keeps an item with an
    // unset host from silencing anything.
    const ErrorTranslatorItem unset({QStringLiteral("HttpException"), QStringLiteral("403"), QString()},
                                    ErrorTranlationType::service, {});
    const ErrorTranslatorItem set({QStringLiteral("HttpException"), QStringLiteral("403"),
                                   QStringLiteral("files.example.com")},
                                  ErrorTranlationType::service, {});
    EXPECT_FALSE(unset.matches(link));
    EXPECT_TRUE(set.matches(link));
    // Two of the three keywords are present, but the host differs, so there is no match.
    EXPECT_FALSE(set.matches(QStringLiteral("httpexception: 403 https://api.example.org/a.png")));
}

TEST_F(ErrorTranslatorTest, ErrorToastShowsTheTranslationAndNothingForTheEmptyText) {
    // Installed before the first error, so it records each toast from there on.
    ScopedRecordingToast toasts;
    use(QStringLiteral("en"), NetworkStatus::ready);
    ToastUtils::error(QStringLiteral("Connection refused"));
    ToastUtils::error(QStringLiteral("[10003]: no such ledger"));
    use(QStringLiteral("en"), NetworkStatus::failed);
    // The same text as the first call, but now the status is failed and the translation is empty,
    // so no toast appears.
    ToastUtils::error(QStringLiteral("Connection refused"));
    ToastUtils::error(QStringLiteral("Connection attempt cancelled"));
    // Four calls leave two toasts: the translated one and the unmatched one, which is shown as it
    // came.
    EXPECT_EQ(toasts->texts(), (std::vector<QString>{QStringLiteral("Network Error: connection refused"),
                                                      QStringLiteral("[10003]: no such ledger")}));
    ASSERT_FALSE(toasts->shown.empty());
    EXPECT_EQ(toasts->shown.front().kind, ToastKind::error);
    // Error toasts stay for ten seconds.
    EXPECT_EQ(toasts->shown.front().milliseconds, 10000);
}

}  // namespace
