/*
 * Tests the file pickers against fakes, so no real dialog opens. A FakeFileSelect registered as
 * the FileSelectDialog service records each request and returns a prepared answer, and the tests
 * check both the request a picker builds and the files it makes from the returned paths. Camera
 * and gallery go through MediaCapture or, on a phone, through a chooser answered by
 * ScriptedDialogs. The pickers are coroutines, which runTask runs to their result.
 */
#include "common/ui/picker_file/file_dialog_util.h"
#include "common/ui/picker_file/media_capture.h"
#include "common/utils/media/local_file_access.h"
#include "tests/support/language_scope.h"
#include "tests/support/log_scope.h"
#include "tests/support/os_scope.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/started_task.h"
#include "tests/support/task_runner.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The file selection dialog as a test answers it.
class FakeFileSelect : public FileSelectDialog {
public:
    // The request is recorded before the failure, so a test can inspect it either way. As this is
    // a coroutine, the exception does not leave the call itself: it is kept in the task and thrown
    // where the task is awaited.
    QCoro::Task<QStringList> selectFiles(FileSelectRequest request) override {
        requests.push_back(request);
        if (fails) {
            throw std::runtime_error("the dialog broke");
        }
        co_return answer;
    }
    std::vector<FileSelectRequest> requests;
    QStringList answer;
    bool fails = false;
};

// Gives each test three real files and the fake dialog as the registered service. The declaration
// order matters: registered is initialised from dialog. The language is fixed to zh because some
// tests compare labels.
class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The three sizes differ, so a size taken from the wrong file is noticed. paths keeps the
        // same order as this list.
        for (const auto& [name, bytes] : {std::pair{"a.jpg", 3}, std::pair{"b.mp4", 5}, std::pair{"c.png", 7}}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(bytes, 'x'));
            paths << file.fileName();
        }
    }
    // Picking a file grants read access through static state, which would otherwise carry over
    // into the next test.
    void TearDown() override { LocalFileAccess::reset(); }

    QTemporaryDir folder;
    QStringList paths;
    std::shared_ptr<FakeFileSelect> dialog = std::make_shared<FakeFileSelect>();
    ScopedService<FileSelectDialog> registered{dialog};
    LanguageScope language{QStringLiteral("zh")};
};

TEST_F(PickerTest, DesktopMediaOpensTheDialogAtOnceWithTheThirteenExtensions) {
    dialog->answer = paths;
    const auto files = runTask(FileDialogUtil::multiMediaPickerDialog(true, true));
    ASSERT_EQ(dialog->requests.size(), 1u);
    const FileSelectRequest& request = dialog->requests[0];
    EXPECT_TRUE(request.multiple);
    EXPECT_EQ(request.kind, PickFileKind::custom);
    EXPECT_EQ(request.extensions,
              (QStringList{"jpg", "jpeg", "png", "bmp", "gif", "avi", "flv", "mkv", "mov", "mp4", "mpeg", "webm", "wmv"}));
    ASSERT_TRUE(files.has_value());
    ASSERT_EQ(files->size(), 3);
    const QStringList names{"a.jpg", "b.mp4", "c.png"};
    const QList<qint64> sizes{3, 5, 7};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(files->at(i).name(), names[i]);
        EXPECT_EQ(files->at(i).fullPath(), paths[i]);
        EXPECT_EQ(files->at(i).size(), sizes[i]);
        // The picked file carries its path and size only; its content has not been loaded.
        EXPECT_FALSE(files->at(i).bytes().has_value());
        // Picked by the user: readable for the rest of the run.
        EXPECT_TRUE(LocalFileAccess::mayRead(paths[i]));
    }
}

TEST_F(PickerTest, SingleImageIsTitledAndCancellingGivesNull) {
    // An empty list is how the fake reports a cancelled dialog, and the single picker turns it
    // into no value.
    dialog->answer = {};
    const auto none = runTask(FileDialogUtil::singleImagePickerDialog(QStringLiteral("选择头像图片")));
    EXPECT_FALSE(none.has_value());
    ASSERT_EQ(dialog->requests.size(), 1u);
    EXPECT_EQ(dialog->requests[0].title, QStringLiteral("选择头像图片"));
    EXPECT_EQ(dialog->requests[0].kind, PickFileKind::image);
    EXPECT_FALSE(dialog->requests[0].multiple);
    // The kind of file is named in the interface language, as Qt's own texts around it are.
    for (const QString language : {QStringLiteral("zh"), QStringLiteral("en")}) {
        // Nested inside the fixture's zh scope and limited to one round, so the same recorded
        // request is rendered once in each language.
        LanguageScope scope(language);
        EXPECT_EQ(FileSelectDialog::nameFilter(dialog->requests[0]),
                  zhEn(QStringLiteral("图片 (*.bmp *.gif *.jpeg *.jpg *.png *.webp)"),
                       QStringLiteral("Images (*.bmp *.gif *.jpeg *.jpg *.png *.webp)")));
    }

    // From here the dialog gives one path, so the picker returns that file itself and not a list.
    dialog->answer = {paths[2]};
    const auto one = runTask(FileDialogUtil::singleImagePickerDialog());
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->name(), QStringLiteral("c.png"));
}

// The exception thrown in the dialog must not reach the caller: the picker logs its text as an
// error and returns an empty list, the same result type as for a normal pick.
TEST_F(PickerTest, AFailingDialogIsLoggedAndGivesAnEmptyList) {
    auto logger = std::make_shared<RecordingLogger>();
    LogScope logs(true, logger);
    dialog->fails = true;
    const auto files = runTask(FileDialogUtil::filePickerDialog(true, QString(), PickFileKind::image));
    EXPECT_TRUE(files.isEmpty());
    ASSERT_FALSE(logger->texts(LogLevel::error).isEmpty());
    EXPECT_TRUE(logger->texts(LogLevel::error).first().contains(QStringLiteral("the dialog broke")));
}

TEST_F(PickerTest, TheDesktopHasNoCameraAndTheGalleryVideoIsNamedByThePlatform) {
    EXPECT_FALSE(runTask(FileDialogUtil::cameraImagePicker()).has_value());

    // Only the gallery call returns a path; photo and recording give an empty string. A video in
    // the result therefore shows that mediaPickerDialog(false) asked the gallery.
    class OneVideo : public MediaCapture {
    public:
        explicit OneVideo(QString path) : _path(std::move(path)) {}
        QCoro::Task<QString> takePhoto() override { co_return QString(); }
        QCoro::Task<QString> recordVideo(std::optional<std::chrono::seconds>) override { co_return QString(); }
        QCoro::Task<QString> pickGalleryVideo() override { co_return _path; }

    private:
        QString _path;
    };
    ScopedService<MediaCapture> capture(std::make_shared<OneVideo>(paths[1]));
    const auto videos = runTask(FileDialogUtil::mediaPickerDialog(false));
    ASSERT_EQ(videos.size(), 1);
    // The platform hands over just a path, so name and size are derived from it: paths[1] is b.mp4
    // with 5 bytes.
    EXPECT_EQ(videos[0].name(), QStringLiteral("b.mp4"));
    EXPECT_EQ(videos[0].size(), 5);
}

TEST_F(PickerTest, PhonesOfferTheCameraSourcesInTheirLanguage) {
    // Lets the phone branch run on the machine that runs the tests; it holds to the end of this
    // test.
    OsScope android(QStringLiteral("android"));
    const auto labels = [](bool withVideo) {
        QStringList out;
        for (const auto& [source, item] : getMediaSourceItems(withVideo)) {
            out << item.label;
        }
        return out;
    };
    EXPECT_EQ(labels(true), (QStringList{"拍照", "拍摄视频", "从手机相册选择"}));
    // Without video the recording source is left out and the other two keep their order.
    EXPECT_EQ(labels(false), (QStringList{"拍照", "从手机相册选择"}));
    {
        LanguageScope english(QStringLiteral("en"));
        EXPECT_EQ(labels(true), (QStringList{"Camera", "拍摄视频", "Select from gallery"}));
    }

    // Closing the chooser gives null; nothing is selected when it opens.
    ScriptedDialogs dialogs;
    // No value stands for a chooser closed without a choice.
    dialogs.answerIconTextSelect(std::nullopt);
    EXPECT_FALSE(runTask(WidgetMediaPicker().multiMediaPickerDialog(true, true, QString(), std::nullopt)).has_value());
    const auto chooser = dialogs.callsOf(ScriptedDialogs::Kind::iconTextSelect);
    ASSERT_EQ(chooser.size(), 1u);
    EXPECT_EQ(chooser[0].title, QStringLiteral("选择图片"));
    EXPECT_EQ(chooser[0].selectedIndex, std::nullopt);
    EXPECT_EQ(chooser[0].items.size(), 3);
    // With the chooser closed, the picker stops there and must not fall back to the file selection
    // dialog.
    EXPECT_TRUE(dialog->requests.empty());
}

// Runs without the fixture: ScriptedDialogs alone answers the pickers. The scripted file is never
// created, as its name and path are given directly.
TEST(ScriptedPicker, ControllersGetTheScriptedFiles) {
    ScriptedDialogs dialogs;
    dialogs.answerImage(SelectedFile(QStringLiteral("avatar.png"), {.fullPath = QStringLiteral("/tmp/avatar.png")}));
    const auto avatar = runTask(FileDialogUtil::singleImagePickerDialog(QStringLiteral("选择头像图片")));
    ASSERT_TRUE(avatar.has_value());
    EXPECT_EQ(avatar->name(), QStringLiteral("avatar.png"));
    EXPECT_EQ(dialogs.calls().front().title, QStringLiteral("选择头像图片"));
    // The only scripted answer was for the single image, so this picker behaves as if cancelled
    // and gives no value.
    EXPECT_FALSE(runTask(FileDialogUtil::multiMediaPickerDialog(true, true)).has_value());
}

}  // namespace
