#include "common/utils/clipboard/clipboard_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/language_scope.h"
#include "tests/support/recording_toast.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A clipboard that takes the text and keeps nothing, as one owned by a process that went away.
class ForgetfulClipboard : public SystemClipboard {
public:
    void setText(const QString& text) override { given.push_back(text); }
    QString text() const override { return {}; }
    std::vector<QString> given;
};

class ClipboardUtilTest : public ::testing::TestWithParam<const char*> {
protected:
    bool zh() const { return GetParam() == std::string_view("zh"); }

    LanguageScope language{QString::fromLatin1(GetParam())};
    ScopedRecordingToast toasts;
};

TEST_P(ClipboardUtilTest, CopyIsReportedWhenTheClipboardReadsItBack) {
    const QString done = zh() ? QStringLiteral("已复制到剪切板") : QStringLiteral("Copied to clipboard");
    const QString link = QStringLiteral("https://example.com/#/inviteAddFamily?inviteCode=邀请");
    EXPECT_TRUE(ClipboardUtil::setText(link));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);

    // No text empties the clipboard, and that is a copy too.
    EXPECT_TRUE(ClipboardUtil::setText(std::nullopt));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    ASSERT_EQ(toasts->shown.size(), 2U);
    for (const auto& shown : toasts->shown) {
        EXPECT_EQ(shown.text, done);
        EXPECT_EQ(shown.kind, ToastKind::plain);
    }
}

TEST_P(ClipboardUtilTest, CallerSaysWhatACopyShows) {
    int copied = 0;
    EXPECT_TRUE(ClipboardUtil::setText(QStringLiteral("https://example.com/i/7"), [&] { ++copied; }));
    EXPECT_EQ(copied, 1);
    EXPECT_TRUE(toasts->shown.empty());

    // A lost copy never runs the caller's success.
    ScopedService<SystemClipboard> scope(std::make_shared<ForgetfulClipboard>());
    EXPECT_FALSE(ClipboardUtil::setText(QStringLiteral("https://example.com/i/8"), [&] { ++copied; }));
    EXPECT_EQ(copied, 1);
    ASSERT_EQ(toasts->shown.size(), 1U);
    EXPECT_EQ(toasts->shown.front().kind, ToastKind::error);
}

TEST_P(ClipboardUtilTest, LostCopyIsAFailure) {
    auto forgetful = std::make_shared<ForgetfulClipboard>();
    ScopedService<SystemClipboard> scope(forgetful);
    EXPECT_FALSE(ClipboardUtil::setText(QStringLiteral("1234.50")));
    EXPECT_EQ(forgetful->given, std::vector<QString>{QStringLiteral("1234.50")});
    ASSERT_EQ(toasts->shown.size(), 1U);
    EXPECT_EQ(toasts->shown.front().kind, ToastKind::error);
    EXPECT_EQ(toasts->shown.front().text, zh() ? QStringLiteral("复制失败") : QStringLiteral("Copy failed"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ClipboardUtilTest, ::testing::Values("zh", "en"));

}  // namespace
