#include "common/utils/media/selected_file_controller.h"

#include "common/utils/locale/locale_messages.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/media/image_item.h"
#include "common/utils/media/image_preview_view.h"
#include "tests/common/utils/media/media_fixture.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>

namespace {

using SelectedFileControllerTest = MediaTest;

TEST_F(SelectedFileControllerTest, EveryAssignmentCountsAndTheViewFollows) {
    LocaleMessages::setup(QStringLiteral("zh"));
    useAssetsRoot(dir.filePath(QStringLiteral("no_assets")));
    SelectedFileController controller;
    EXPECT_FALSE(controller.selectedFile());
    EXPECT_EQ(controller.changeCount(), 0);

    std::unique_ptr<QWidget> view(controller.toImageView());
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
    EXPECT_EQ(runTask(controller.toImageSource()).size(), QSize(30, 20));

    controller.setSelectedFile(std::nullopt);
    EXPECT_EQ(controller.changeCount(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(preview->state(), ImagePreviewView::State::failed);
    LocaleMessages::setup(QStringLiteral("en"));
    EXPECT_EQ(preview->failedText(), QStringLiteral("Failed"));
    LocaleMessages::setup(QStringLiteral("zh"));

    // The default picture, once the assets have one.
    useAssetsRoot(dir.filePath(QStringLiteral("assets_root")));
    writeFile(QStringLiteral("assets_root/") + QString::fromLatin1(SelectedFileController::defaultImageAsset),
              picture(12, 12, "png"));
    EXPECT_EQ(runTask(controller.toImageSource()).size(), QSize(12, 12));
}

TEST_F(SelectedFileControllerTest, ImageItems) {
    const QByteArray png = picture(10, 10, "png");
    const auto fromBytes = runTask(ImageItem::formSelectedFile(SelectedFile(QString(), {.bytes = png})));
    EXPECT_EQ(fromBytes->bytes, png);
    EXPECT_EQ(fromBytes->extName, QStringLiteral("png"));
    EXPECT_FALSE(fromBytes->sourceShown);
    EXPECT_FALSE(fromBytes->sourceFile);

    // A web picture keeps its address and is not downloaded here.
    const auto web = runTask(ImageItem::formSelectedFile(SelectedFile(QStringLiteral("u"), {.fullPath = QStringLiteral("https://a.b/x.jpeg?v=1.2")})));
    EXPECT_EQ(web->path, QStringLiteral("https://a.b/x.jpeg?v=1.2"));
    EXPECT_FALSE(web->bytes);
    EXPECT_EQ(web->trueExtName(), QStringLiteral("jpeg"));

    ImageItem item(QStringLiteral("https://a.b/y.gif"), std::nullopt, QString());
    EXPECT_EQ(item.trueExtName(), QStringLiteral("gif"));
    item.sourceFile = SelectedFile(QStringLiteral("z.bmp"));
    EXPECT_EQ(item.trueExtName(), QStringLiteral("bmp"));
    item.extName = QStringLiteral("png");
    EXPECT_EQ(item.trueExtName(), QStringLiteral("png"));

    ImageItemList list;
    list.add(web);
    list.setLength(3);
    EXPECT_EQ(list.length(), 3);
    EXPECT_EQ(list[0], web);
    EXPECT_EQ(list[2], nullptr);
    list[2] = fromBytes;
    EXPECT_EQ(list[2], fromBytes);
    list.setLength(1);
    EXPECT_EQ(list.length(), 1);
}

}  // namespace
