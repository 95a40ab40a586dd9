// The one place a failure becomes a toast: an operation's failure with or without its call, a
// result, and an operation awaited with the words of its success.

#include "common/ui/toast/error_report.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <gtest/gtest.h>

namespace {

// In these tests refusedHere comes without a response, and requestFailed is paired with one.
enum class ReportTestReason { refusedHere, requestFailed };
using ReportTestResult = Expected<Done, Failure<ReportTestReason>>;

// The code and the message are what the expected toast is built from: "40099" and the text give
// "[40099]: 不行".
ApiResponse<int> reportTestRefusal() {
    return ApiResponse<int>(false, QStringLiteral("40099"), QStringLiteral("不行"));
}

// Wraps a ready result in a task, so that reported() has something to await.
QCoro::Task<ReportTestResult> reportTestOperation(ReportTestResult result) {
    co_return result;
}

TEST(ErrorReport, AFailureShowsItsCallOnceAndAReasonOfItsOwnNothing) {
    struct Case {
        const char* name;
        ReportTestResult result;
        std::vector<QString> shown;
    };
    const Case cases[] = {
        {"done", Done{}, {}},
        {"refused here: the screen's words, not the report's", ReportTestResult::failure(ReportTestReason::refusedHere),
         {}},
        {"the server said no",
         ReportTestResult::failure({ReportTestReason::requestFailed, reportTestRefusal()}),
         {QStringLiteral("[40099]: 不行")}},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so a toast from an earlier case cannot be counted.
        ScopedRecordingToast toasts;
        // The return value says whether there was a failure, not whether a toast appeared:
        // refusedHere returns true and shows nothing.
        EXPECT_EQ(ErrorReport::show(c.result), !c.result.has_value()) << c.name;
        EXPECT_EQ(toasts->texts(), c.shown) << c.name;
        for (const auto& shown : toasts->shown) {
            EXPECT_EQ(shown.kind, ToastKind::error) << c.name;
        }
    }
}

// One recorder serves all three parts, so it is cleared before the second and the third.
TEST(ErrorReport, AnAwaitedOperationTellsItsSuccessOrItsFailureOnce) {
    ScopedRecordingToast toasts;
    EXPECT_TRUE(runTask(ErrorReport::reported(reportTestOperation(Done{}), QStringLiteral("保存成功"))).has_value());
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("保存成功")});

    toasts->shown.clear();
    // reported() passes the operation's result on, so a caller can still act on the failure after
    // its toast. The success words are given here too and must not appear.
    const ReportTestResult failed = runTask(ErrorReport::reported(
        reportTestOperation(ReportTestResult::failure({ReportTestReason::requestFailed, reportTestRefusal()})),
        QStringLiteral("保存成功")));
    EXPECT_FALSE(failed.has_value());
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("[40099]: 不行")});

    // No words for a success: nothing.
    toasts->shown.clear();
    EXPECT_TRUE(runTask(ErrorReport::reported(reportTestOperation(Done{}))).has_value());
    EXPECT_TRUE(toasts->shown.empty());
}

}  // namespace
