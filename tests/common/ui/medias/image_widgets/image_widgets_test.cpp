/*
 * Exercises the picture preview view and the saving of a widget as a picture file. Previews are
 * built either from one file or from a selection controller, and their state is read after the
 * event loop has been spun. The controller case assigns, repeats and clears the selection, then
 * checks both the view and the image source the controller hands out. The saving case feeds a path
 * to the fake save dialog and reads the written file back. The cases that switch the locale end on
 * zh again.
 */
#include "common/ui/medias/image_widgets/image_preview_view.h"
#include "common/ui/medias/image_widgets/widget_image.h"

#include "common/utils/locale/locale_messages.h"
#include "common/utils/media/image_util.h"
#include "common/utils/media/selected_file_controller.h"
#include "tests/common/utils/media/media_fixture.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QLabel>

#include <memory>

namespace {

using ImageWidgetsTest = MediaTest;

TEST_F(ImageWidgetsTest, PreviewsOfFiles) {
    const QByteArray png = picture(80, 40, "png");
    // The bytes are a valid PNG in both calls, so the null result can only come from the file
    // name. The third call turns this round: a picture name without content gives no view either.
    EXPECT_EQ(ImagePreviewView::ofFile(SelectedFile(QStringLiteral("clip.mp4"), {.bytes = png})), nullptr);
    EXPECT_EQ(ImagePreviewView::ofFile(SelectedFile(QStringLiteral("a.mp3"), {.bytes = png})), nullptr);
    EXPECT_EQ(ImagePreviewView::ofFile(SelectedFile(QStringLiteral("nothing.png"))), nullptr);

    std::unique_ptr<QWidget> view(ImagePreviewView::ofFile(SelectedFile(QStringLiteral("a.png"), {.bytes = png})));
    ASSERT_TRUE(view);
    // The box is 40 x 40 although the picture is 80 x 40; the decoded image below keeps its own
    // size.
    EXPECT_EQ(view->size(), QSize(40, 40));
    auto* preview = qobject_cast<ImagePreviewView*>(view.get());
    ASSERT_TRUE(preview);
    QCoreApplication::processEvents();
    EXPECT_EQ(preview->state(), ImagePreviewView::State::image);
    EXPECT_EQ(preview->image().size(), QSize(80, 40));

    // Bytes that cannot be decoded still get a view, unlike absent bytes; the failure shows up as
    // its state.
    std::unique_ptr<QWidget> broken(ImagePreviewView::ofFile(SelectedFile(QStringLiteral("b.png"), {.bytes = QByteArray("xx")})));
    QCoreApplication::processEvents();
    EXPECT_EQ(qobject_cast<ImagePreviewView*>(broken.get())->state(), ImagePreviewView::State::failed);
}

TEST_F(ImageWidgetsTest, EveryAssignmentCountsAndTheSelectionViewFollows) {
    LocaleMessages::setup(QStringLiteral("zh"));
    useAssetsRoot(dir.filePath(QStringLiteral("no_assets")));
    SelectedFileController controller;
    EXPECT_FALSE(controller.selectedFile());
    EXPECT_EQ(controller.changeCount(), 0);

    std::unique_ptr<QWidget> view(ImagePreviewView::ofSelection(controller));
    auto* preview = qobject_cast<ImagePreviewView*>(view.get());
    ASSERT_TRUE(preview);
    QCoreApplication::processEvents();
    // Nothing selected and no default picture among the assets.
    EXPECT_EQ(preview->state(), ImagePreviewView::State::failed);
    EXPECT_EQ(preview->failedText(), QStringLiteral("加载失败"));

    const SelectedFile file(QStringLiteral("a.png"), {.bytes = picture(30, 20, "png")});
    controller.setSelectedFile(file);
    controller.setSelectedFile(file);  // the same file again still counts
    EXPECT_EQ(controller.changeCount(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(preview->state(), ImagePreviewView::State::image);
    EXPECT_EQ(preview->image().size(), QSize(30, 20));
    // The image source comes as a task, so it has to be run to its end before the size can be
    // read.
    EXPECT_EQ(runTask(controller.toImageSource()).size(), QSize(30, 20));

    // Clearing the selection counts as an assignment too, taking the count from 2 to 3.
    controller.setSelectedFile(std::nullopt);
    EXPECT_EQ(controller.changeCount(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(preview->state(), ImagePreviewView::State::failed);
    LocaleMessages::setup(QStringLiteral("en"));
    // The text must follow the locale with no new selection and no event processing in between.
    EXPECT_EQ(preview->failedText(), QStringLiteral("Failed"));
    LocaleMessages::setup(QStringLiteral("zh"));

    // The default picture, once the assets have one.
    useAssetsRoot(dir.filePath(QStringLiteral("assets_root")));
    writeFile(QStringLiteral("assets_root/") + QString::fromLatin1(SelectedFileController::defaultImageAsset),
              picture(12, 12, "png"));
    // Still nothing is selected, so the 12 x 12 size proves that the default picture was read,
    // from a root that was set before the file existed.
    EXPECT_EQ(runTask(controller.toImageSource()).size(), QSize(12, 12));
}

TEST_F(ImageWidgetsTest, AWidgetIsSavedAsItIsRendered) {
    LocaleMessages::setup(QStringLiteral("zh"));
    QLabel label(QStringLiteral("保存"));
    label.setStyleSheet(QStringLiteral("background: red"));
    label.resize(50, 30);
    const QString chosen = dir.filePath(QStringLiteral("ui.jpg"));
    dialogs->saveAnswer = chosen;
    EXPECT_TRUE(runTask(WidgetImage::save(&label, QStringLiteral("ui.jpg"), 2.0)));
    const QByteArray written = readFile(chosen);
    EXPECT_TRUE(isJpeg(written));
    // The 50 x 30 label saved at a ratio of 2.0 gives 100 x 60 pixels.
    EXPECT_EQ(QImage::fromData(written).size(), QSize(100, 60));
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("保存图片成功")});

    LocaleMessages::setup(QStringLiteral("en"));
    dialogs->saveAnswer = dir.filePath(QStringLiteral("ui.png"));
    EXPECT_TRUE(runTask(WidgetImage::save(&label, QStringLiteral("ui.png"), 1.0)));
    EXPECT_TRUE(ImageUtil::isPngImage(readFile(dialogs->saveAnswer)));
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("Save picture success"));

    // With no path from the dialog, saving gives false and shows no toast, so the count stays at
    // the two from the saves above.
    dialogs->saveAnswer.clear();
    EXPECT_FALSE(runTask(WidgetImage::save(&label, QStringLiteral("x.png"), 1.0)));
    EXPECT_EQ(toasts->shown.size(), 2u);
    LocaleMessages::setup(QStringLiteral("zh"));
}

}  // namespace
