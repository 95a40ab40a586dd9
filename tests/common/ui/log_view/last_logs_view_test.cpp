/*
 * Logs a string and an exception through Log::e inside a LogScope, then checks that the view's
 * plainText property, split at newlines, equals the lines the scope reports.
 */
#include "common/ui/log_view/last_logs_view.h"

#include "common/utils/logger/log.h"
#include "tests/support/log_scope.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(LastLogsView, ShowsTheRingOfRecentLines) {
    LogScope log{false};
    Log::e(QStringLiteral("first"));
    Log::e(std::runtime_error("z"));
    std::unique_ptr<QWidget> view(lastLogsView());
    const QString text = view->property("plainText").toString();
    // The view shows the ring's lines, one a line.
    EXPECT_EQ(text.split(u'\n'), LogScope::lines());
    EXPECT_TRUE(text.endsWith(QStringLiteral("e: z")));
}
