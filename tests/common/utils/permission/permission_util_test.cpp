/*
 * Checks how permission requests turn into a yes or no for the caller, and what the user sees on
 * the way. The fixture registers one recording backend as the permission service; a test sets its
 * answers, pretends to be on an operating system with OsScope, runs a PermissionUtil coroutine to
 * its end and then reads what the backend and the toast recorder saw. The override must be in
 * place before the call, since the desktop answers without the backend while mobile asks it.
 */
#include "common/utils/locale/locale_messages.h"
#include "common/utils/permission/permission_util.h"
#include "tests/common/utils/permission/fake_permission_backend.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/os_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <gtest/gtest.h>

namespace {

using Request = QCoro::Task<bool> (*)();

class PermissionUtilTest : public ::testing::Test {
protected:
    // Sets the language again for each test, because one of them switches to English and the
    // dialog texts are compared literally.
    void SetUp() override { LocaleMessages::setup("zh"); }

    std::shared_ptr<FakePermissionBackend> backend = std::make_shared<FakePermissionBackend>();
    // Declared after backend because its initializer reads it; members are built in declaration
    // order.
    ScopedService<PermissionBackend> registered{backend};
    ScopedRecordingToast toasts;
};

TEST_F(PermissionUtilTest, DesktopAnswersWithoutAsking) {
    // Camera is granted here yet expected false below, which shows that the desktop does not
    // consult the backend.
    backend->answers = {{PermissionKind::camera, PermissionStatus::granted}};
    const std::vector<std::pair<Request, bool>> table{
        {&PermissionUtil::requestGallery, true},    {&PermissionUtil::requestGallerySave, true},
        {&PermissionUtil::requestMicrophone, true}, {&PermissionUtil::queryMicrophone, true},
        {&PermissionUtil::requestCamera, false},    {&PermissionUtil::requestPush, false},
    };
    for (const char* os : {"windows", "linux", "macos"}) {
        OsScope scope(os);
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(runTask(table[i].first()), table[i].second) << os << " #" << i;
        }
    }
    EXPECT_TRUE(backend->requested.empty());
    EXPECT_TRUE(backend->queried.empty());
    EXPECT_TRUE(backend->dialogs.isEmpty());
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(PermissionUtilTest, MobileAsksForThePlatformsPermission) {
    struct Case {
        const char* os;
        Request request;
        PermissionKind kind;
    };
    const std::vector<Case> cases{
        {"android", &PermissionUtil::requestGallery, PermissionKind::storage},
        {"ios", &PermissionUtil::requestGallery, PermissionKind::photos},
        {"android", &PermissionUtil::requestGallerySave, PermissionKind::storage},
        {"ios", &PermissionUtil::requestGallerySave, PermissionKind::photosAddOnly},
        {"ios", &PermissionUtil::requestCamera, PermissionKind::camera},
        {"android", &PermissionUtil::requestMicrophone, PermissionKind::microphone},
        {"ios", &PermissionUtil::requestPush, PermissionKind::notification},
    };
    for (const auto& c : cases) {
        OsScope scope(c.os);
        // The backend lives through the whole loop, so without this the size check would fail on
        // the second case.
        backend->requested.clear();
        EXPECT_TRUE(runTask(c.request()));
        ASSERT_EQ(backend->requested.size(), 1u);
        EXPECT_EQ(backend->requested.front(), c.kind) << c.os;
    }
}

TEST_F(PermissionUtilTest, AnswersThatLetTheFeatureGoOn) {
    OsScope scope("android");
    const std::vector<std::pair<PermissionStatus, bool>> table{
        {PermissionStatus::granted, true},          {PermissionStatus::limited, true},
        {PermissionStatus::provisional, true},      {PermissionStatus::denied, false},
        {PermissionStatus::permanentlyDenied, false}, {PermissionStatus::restricted, false},
    };
    for (const auto& [status, allowed] : table) {
        backend->answers[PermissionKind::camera] = status;
        EXPECT_EQ(runTask(PermissionUtil::requestCamera()), allowed) << enumName(status).toStdString();
    }
}

TEST_F(PermissionUtilTest, RefusalShowsTheNoticeExceptForPush) {
    OsScope scope("android");
    backend->answers = {{PermissionKind::camera, PermissionStatus::denied},
                        {PermissionKind::notification, PermissionStatus::permanentlyDenied}};
    // Notification is permanently denied, and still no dialog may appear.
    EXPECT_FALSE(runTask(PermissionUtil::requestPush()));
    EXPECT_TRUE(backend->dialogs.isEmpty());

    EXPECT_FALSE(runTask(PermissionUtil::requestCamera()));
    ASSERT_EQ(backend->dialogs.size(), 1);
    EXPECT_EQ(backend->dialogs.first(), "您已拒绝相机权限。如需使用本功能，需在设置内重新打开。|取消|前往");
    EXPECT_EQ(backend->settingsOpened, 0);

    LocaleMessages::setup("en");
    backend->goToSettings = true;
    // Still false: choosing to open the settings does not turn the refusal into a grant, even
    // though the page is opened once.
    EXPECT_FALSE(runTask(PermissionUtil::requestCamera()));
    EXPECT_EQ(backend->dialogs.last(), "您已拒绝相机权限。如需使用本功能，需在设置内重新打开。|cancel|前往");
    EXPECT_EQ(backend->settingsOpened, 1);
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(PermissionUtilTest, ErrorsCountAsRefused) {
    OsScope scope("ios");
    backend->throwOnRequest = true;
    EXPECT_FALSE(runTask(PermissionUtil::requestMicrophone()));
    // A thrown error gives false without the dialog a denied answer would bring.
    EXPECT_TRUE(backend->dialogs.isEmpty());
    // Registers a null backend in place of the fixture's until the test ends; the calls below must
    // answer false instead of throwing.
    ScopedService<PermissionBackend> none{std::shared_ptr<PermissionBackend>()};
    EXPECT_FALSE(runTask(PermissionUtil::requestGallery()));
    EXPECT_FALSE(runTask(PermissionUtil::queryMicrophone()));
    EXPECT_FALSE(runTask(PermissionUtil::gotoSetting()));
}

TEST_F(PermissionUtilTest, QueryMicrophoneOnlyReadsTheStatus) {
    OsScope scope("android");
    for (const auto& [status, allowed] : std::vector<std::pair<PermissionStatus, bool>>{
             {PermissionStatus::granted, true}, {PermissionStatus::limited, true}, {PermissionStatus::denied, false}}) {
        backend->answers[PermissionKind::microphone] = status;
        EXPECT_EQ(runTask(PermissionUtil::queryMicrophone()), allowed);
    }
    EXPECT_TRUE(backend->requested.empty());
    // Three rows, three status reads: the answer is not kept between calls.
    EXPECT_EQ(backend->queried.size(), 3u);
    EXPECT_TRUE(backend->dialogs.isEmpty());
}

}  // namespace
