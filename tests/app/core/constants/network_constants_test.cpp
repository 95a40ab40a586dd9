// The speech credentials, read at run time from the user's configuration.

#include "app/core/constants/network_constants.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An accepted pair: eight digits and a key of 24 characters. The refusal test below breaks one
// half at a time and keeps the other.
const QString kAppId = QStringLiteral("12345678");
const QString kApiKey = QStringLiteral("AbCdEfGhIjKlMnOpQrStUv12");

// All three levels land in one list, so a check that some text was not logged covers each of them.
class LineLog : public AbstractLogger {
public:
    void d(const QString& text) override { lines << text; }
    void w(const QString& text) override { lines << text; }
    void e(const QString& text) override { lines << text; }
    QStringList lines;
};

class SpeechCredentialsTest : public ::testing::Test {
protected:

    SpeechCredentialSources sources(std::initializer_list<std::pair<const char*, QString>> variables = {}) const {
        SpeechCredentialSources s;
        // A default-constructed environment is empty, so variables set on the machine that runs
        // the tests cannot reach the result.
        s.environment = QProcessEnvironment();
        for (const auto& [name, value] : variables) {
            s.environment.insert(QLatin1String(name), value);
        }
        s.configFolder = folder.path();
        return s;
    }
    void writeFile(const QByteArray& text) const {
        QFile file(QDir(folder.path()).filePath(QLatin1String(SpeechCredentialSources::fileName)));
        // A failed ASSERT returns from this helper only; the calling test runs on. Opening with
        // WriteOnly truncates, and the file is closed when the function ends, before the
        // credentials are read.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    bool logged(const QString& part) const {
        return std::any_of(log->lines.begin(), log->lines.end(), [&](const QString& l) { return l.contains(part); });
    }

    QTemporaryDir folder;
    std::shared_ptr<LineLog> log = std::make_shared<LineLog>();
    // Declared after log because members are initialised in order: the logger must exist when it
    // is passed in here.
    ScopedService<AbstractLogger> _registered{log};
};

}  // namespace

TEST_F(SpeechCredentialsTest, AbsentCredentialsLeaveSpeechUnavailable) {
    EXPECT_FALSE(baiduApiKey(sources()).has_value());
}

TEST_F(SpeechCredentialsTest, ReadFromTheEnvironmentBeforeTheFile) {
    // The file holds a different pair, so the values compared below can only have come from the
    // variables.
    writeFile(R"({"appId": "87654321", "apiKey": "ZZZZZZZZZZZZZZZZZZZZZZZZ"})");
    const auto key = baiduApiKey(sources({{SpeechCredentialSources::appIdVariable, kAppId},
                                          {SpeechCredentialSources::apiKeyVariable, kApiKey}}));
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->appId(), kAppId);
    EXPECT_EQ(key->apiKey(), kApiKey);
    // Masked wherever a record is printed.
    EXPECT_FALSE(key->toString().contains(kApiKey));
    EXPECT_FALSE(key->toString().contains(kAppId));
}

TEST_F(SpeechCredentialsTest, ReadFromTheConfigurationFile) {
    // Here appId is a JSON number, not a string, and must still come out as the text 12345678.
    writeFile(R"({"appId": 12345678, "apiKey": "AbCdEfGhIjKlMnOpQrStUv12"})");
    const auto key = baiduApiKey(sources());
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->appId(), kAppId);
    EXPECT_EQ(key->apiKey(), kApiKey);
}

TEST_F(SpeechCredentialsTest, ValuesOutOfFormAreRefusedAndNeverLogged) {
    // Seven digits, a short key, an empty key and a letter in the eighth place. No file exists
    // yet, so nothing else could supply a value.
    const std::pair<QString, QString> bad[] = {{QStringLiteral("1234567"), kApiKey},
                                               {kAppId, QStringLiteral("short-key")},
                                               {kAppId, QString()},
                                               {QStringLiteral("1234567x"), kApiKey}};
    for (const auto& [appId, apiKey] : bad) {
        SCOPED_TRACE(appId.toStdString());
        EXPECT_FALSE(baiduApiKey(sources({{SpeechCredentialSources::appIdVariable, appId},
                                          {SpeechCredentialSources::apiKeyVariable, apiKey}}))
                         .has_value());
    }
    writeFile("not json");
    EXPECT_FALSE(baiduApiKey(sources()).has_value());
    // Without a logged line the three checks below would pass on an empty log.
    EXPECT_FALSE(log->lines.isEmpty());
    EXPECT_FALSE(logged(kApiKey));
    EXPECT_FALSE(logged(kAppId));
    // The seven digits also begin 1234567x, so this covers both refused ids.
    EXPECT_FALSE(logged(QStringLiteral("1234567")));
}
