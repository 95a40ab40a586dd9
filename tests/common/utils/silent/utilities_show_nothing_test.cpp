// The foundation kit reports, it never shows: each utility answers with a value and leaves the
// telling to the screen that called it (a pushed message: push_util_test).
#include "common/utils/clipboard/clipboard_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/media/image_util.h"
#include "common/utils/permission/permission_util.h"
#include "common/utils/validation/input_validators.h"
#include "tests/common/utils/clipboard/forgetful_clipboard.h"
#include "tests/common/utils/media/media_fixture.h"
#include "tests/common/utils/permission/fake_permission_backend.h"
#include "tests/support/os_scope.h"
#include "tests/support/task_runner.h"

#include <QImage>
#include <QStringList>

#include <functional>

namespace {

// Adds a scripted permission backend to the media fixture. The locale is set before each test
// because the expected messages are Chinese, and set again afterwards so that a change made in a
// test does not leak out.
class UtilitiesShowNothing : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        LocaleMessages::setup(QStringLiteral("zh"));
    }
    void TearDown() override {
        MediaTest::TearDown();
        LocaleMessages::setup(QStringLiteral("zh"));
    }

    // Must stay above the scope, which is initialised from it: members are built in the order of
    // declaration.
    std::shared_ptr<FakePermissionBackend> permissions = std::make_shared<FakePermissionBackend>();
    ScopedService<PermissionBackend> permissionScope{permissions};
};

QString answer(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The validators answer with a message or with nothing; an empty optional means the input was
// accepted.
QString answer(const std::optional<QString>& message) {
    return message.value_or(QStringLiteral("accepted"));
}

TEST_F(UtilitiesShowNothing, EachAnswersWithAValue) {
    const QImage picture(8, 8, QImage::Format_RGB32);
    // Each entry holds a lambda that runs only in the loop below, so it sets up its own dialog or
    // permission answer at that moment. The limits are checked on both sides: length 3 fails a
    // maximum of 2 and length 2 passes; a count of 30 is refused and 29 accepted.
    const struct {
        const char* name;
        std::function<QString()> run;
        QString expected;
    } cases[] = {
        {"copy kept", [] { return answer(ClipboardUtil::setText(QStringLiteral("a"))); }, "true"},
        {"copy lost",
         [] {
             // Registered for this case alone; the entries after it see the previous clipboard
             // again.
             ScopedService<SystemClipboard> forgetful(std::make_shared<ForgetfulClipboard>());
             return answer(ClipboardUtil::setText(QStringLiteral("a")));
         },
         "false"},
        {"rendered picture saved",
         [&] {
             dialogs->saveAnswer = dir.filePath(QStringLiteral("shot.png"));
             return answer(runTask(ImageUtil::saveRenderedImage(picture, QStringLiteral("shot.png"))));
         },
         "true"},
        {"rendered picture cancelled",
         [&] {
             // An empty file name is how the dialog reports that the user cancelled, and the
             // utility then answers false.
             dialogs->saveAnswer.clear();
             return answer(runTask(ImageUtil::saveRenderedImage(picture, QStringLiteral("shot.png"))));
         },
         "false"},
        {"camera refused on a phone",
         [&] {
             OsScope android(QStringLiteral("android"));
             permissions->answers = {{PermissionKind::camera, PermissionStatus::denied}};
             return answer(runTask(PermissionUtil::requestCamera()));
         },
         "false"},
        {"text too short", [] { return answer(lengthValidator(QStringLiteral("a"), 2, 10)); }, "输入文字太短，需不小于2"},
        {"text too long", [] { return answer(lengthValidator(QStringLiteral("abc"), 1, 2)); }, "输入文字太长，需不超过2"},
        {"text fits", [] { return answer(lengthValidator(QStringLiteral("ab"), 1, 2)); }, "accepted"},
        {"empty value", [] { return answer(notEmptyValidator(QString(), QStringLiteral("请输入名称"))); }, "请输入名称"},
        {"already listed",
         [] { return answer(cantExistValidator(QStringList{QStringLiteral("午餐")}, QStringLiteral("午餐"))); },
         "午餐已存在于列表中"},
        {"below the minimum", [] { return answer(rangeValidator(-1.0, 0.0)); }, "必须大于等于最小值0.0"},
        {"list full", [] { return answer(maxCountValidator(30)); }, "最大数量为30个。"},
        {"list has room", [] { return answer(maxCountValidator(29)); }, "accepted"},
    };
    for (const auto& c : cases) {
        // A fresh recorder for every case, so a toast is blamed on the case that showed it.
        ScopedRecordingToast toasts;
        EXPECT_EQ(c.run(), c.expected) << c.name;
        // The streamed part is evaluated only when the check fails, and then there is a toast, so
        // front() has an element to return.
        EXPECT_TRUE(toasts->shown.empty()) << c.name << " showed " << toasts->texts().front().toStdString();
    }
    // The refusal went to the backend's own notice dialog, not a toast.
    EXPECT_EQ(permissions->dialogs.size(), 1);
}

}  // namespace
