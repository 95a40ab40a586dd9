/*
 * Checks that ClipboardUtil::setText reports a copy as done when the clipboard gives the same text
 * back, and as failed when it does not. Both tests also record toasts, to show that the call
 * itself puts up no message.
 */
#include "common/utils/clipboard/clipboard_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/common/utils/clipboard/forgetful_clipboard.h"
#include "tests/support/recording_toast.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ClipboardUtil, CopyCountsWhenTheClipboardReadsItBack) {
    ScopedRecordingToast toasts;
    const QString link = QStringLiteral("https://example.com/#/inviteAddFamily?inviteCode=邀请");
    EXPECT_TRUE(ClipboardUtil::setText(link));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);

    // No text empties the clipboard, and that is a copy too.
    EXPECT_TRUE(ClipboardUtil::setText(std::nullopt));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    EXPECT_TRUE(toasts->shown.empty());
}

TEST(ClipboardUtil, LostCopyIsAFailure) {
    ScopedRecordingToast toasts;
    auto forgetful = std::make_shared<ForgetfulClipboard>();
    // Takes the place of the SystemClipboard for this test: setText hands over 1234.50, reads back
    // an empty string and so returns false.
    ScopedService<SystemClipboard> scope(forgetful);
    EXPECT_FALSE(ClipboardUtil::setText(QStringLiteral("1234.50")));
    EXPECT_EQ(forgetful->given, std::vector<QString>{QStringLiteral("1234.50")});
    EXPECT_TRUE(toasts->shown.empty());
}

}  // namespace
