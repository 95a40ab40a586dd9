/*
 * Checks how the speech settings are read from environment variables and a JSON file, and which
 * values are turned down. Each test builds a SpeechSettingsSources with an environment of its own
 * and a temporary folder, so the machine's real settings play no part. A recording logger is in
 * place throughout, which lets the tests also check that credentials do not turn up in the log.
 */
#include "common/utils/speech/speech_service_settings.h"
#include "tests/support/log_scope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Eight digits and, below, 24 letters and digits: the shapes the reader accepts. The malformed
// cases depart from these.
const QString kId = QStringLiteral("12345678");
const QString kKey = QStringLiteral("AbCdEfGhIjKlMnOpQrStUv12");

class SpeechServiceSettingsTest : public ::testing::Test {
protected:
    SpeechSettingsSources sources(const std::vector<std::pair<const char*, QString>>& variables = {}) const {
        SpeechSettingsSources s;
        // A default-constructed QProcessEnvironment is empty and does not copy the variables of
        // the running process.
        s.environment = QProcessEnvironment();
        for (const auto& [name, value] : variables) {
            s.environment.insert(QLatin1String(name), value);
        }
        s.configFolder = dir.path();
        return s;
    }

    void writeFile(const QByteArray& content) const {
        // WriteOnly truncates, so a later call replaces the earlier content; the file is flushed
        // and closed when it goes out of scope.
        QFile file(QDir(dir.path()).filePath(QLatin1String(SpeechSettingsSources::fileName)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir dir;
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    LogScope logs{true, logger};
};

TEST_F(SpeechServiceSettingsTest, EnvironmentComesFirstThenTheConfigurationFile) {
    // The id is a JSON number here on purpose; it must still come back as the string "87654321".
    writeFile(QStringLiteral("{\"appId\": 87654321, \"apiKey\": \"%1\", \"url\": \"wss://asr.example.com:8443\"}")
                  .arg(kKey)
                  .toUtf8());

    const auto fromFile = SpeechServiceSettingsExtension::read(sources());
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->appId(), QStringLiteral("87654321"));
    EXPECT_EQ(fromFile->appKey(), kKey);
    EXPECT_EQ(fromFile->address(), QStringLiteral("wss://asr.example.com:8443"));
    // The path and the sn query are added to the bare root, with the port kept.
    EXPECT_EQ(SpeechServiceSettingsExtension::recognitionUrl(*fromFile, 1700000000123).toString(),
              QStringLiteral("wss://asr.example.com:8443/realtime_asr?sn=1700000000123"));

    // The file is still there, so this shows the environment winning. The address also differs
    // from the file's, so the two sources are not mixed field by field.
    const auto fromEnvironment = SpeechServiceSettingsExtension::read(
        sources({{SpeechSettingsSources::appIdVariable, kId}, {SpeechSettingsSources::apiKeyVariable, kKey}}));
    ASSERT_TRUE(fromEnvironment);
    EXPECT_EQ(fromEnvironment->appId(), kId);
    EXPECT_EQ(fromEnvironment->address(), QStringLiteral("wss://vop.baidu.com"));

    // Joins the log and both toString() results, so one search covers all the places where the key
    // or id could show.
    const QString everything = logger->texts().join('\n') + fromFile->toString() + fromEnvironment->toString();
    EXPECT_FALSE(everything.contains(kKey));
    EXPECT_FALSE(everything.contains(kId));
}

TEST_F(SpeechServiceSettingsTest, MissingOrMalformedSettingsLeaveSpeechOff) {
    EXPECT_FALSE(SpeechServiceSettingsExtension::read(sources()));
    using V = std::vector<std::pair<const char*, QString>>;
    // Each row spoils one thing in an otherwise valid set: a seven-digit id, no key, a dash as the
    // key's 24th character, or an address with the wrong scheme or a path.
    const std::vector<std::pair<const char*, V>> environments{
        {"short id", {{SpeechSettingsSources::appIdVariable, "1234567"}, {SpeechSettingsSources::apiKeyVariable, kKey}}},
        {"key missing", {{SpeechSettingsSources::appIdVariable, kId}}},
        {"key with a dash", {{SpeechSettingsSources::appIdVariable, kId},
                             {SpeechSettingsSources::apiKeyVariable, "AbCdEfGhIjKlMnOpQrStUv1-"}}},
        {"plain ws to another host", {{SpeechSettingsSources::appIdVariable, kId},
                                      {SpeechSettingsSources::apiKeyVariable, kKey},
                                      {SpeechSettingsSources::addressVariable, "ws://asr.example.com"}}},
        {"https", {{SpeechSettingsSources::appIdVariable, kId},
                   {SpeechSettingsSources::apiKeyVariable, kKey},
                   {SpeechSettingsSources::addressVariable, "https://asr.example.com"}}},
        {"path given", {{SpeechSettingsSources::appIdVariable, kId},
                        {SpeechSettingsSources::apiKeyVariable, kKey},
                        {SpeechSettingsSources::addressVariable, "wss://asr.example.com/other"}}},
    };
    for (const auto& [name, variables] : environments) {
        EXPECT_FALSE(SpeechServiceSettingsExtension::read(sources(variables))) << name;
    }
    // Plain ws is fine on this machine.
    EXPECT_TRUE(SpeechServiceSettingsExtension::read(sources({{SpeechSettingsSources::appIdVariable, kId},
                                                              {SpeechSettingsSources::apiKeyVariable, kKey},
                                                              {SpeechSettingsSources::addressVariable,
                                                               "ws://127.0.0.1:9000"}})));

    // With no variables set, the file alone decides: text that does not parse, an array instead of
    // an object, then a valid id without a key.
    for (const QByteArray& content : {QByteArray("not json"), QByteArray("[]"), QByteArray("{\"appId\": 12345678}")}) {
        writeFile(content);
        EXPECT_FALSE(SpeechServiceSettingsExtension::read(sources())) << content.constData();
    }
    // Several rejected sets above carried the real key, so the messages about them must not quote
    // it.
    EXPECT_FALSE(logger->texts().join('\n').contains(kKey));
}

}  // namespace
