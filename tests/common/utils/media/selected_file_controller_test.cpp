/*
 * Checks how picture items are built from selected files, how an item settles on its extension,
 * and how the item list grows and shrinks. Items made from bytes and from a web address are
 * created first and then reused as list entries, so the list checks compare shared pointers and
 * not picture content.
 */
#include "common/utils/media/selected_file_controller.h"

#include "common/utils/locale/locale_messages.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/media/image_item.h"
#include "tests/common/utils/media/media_fixture.h"
#include "tests/support/task_runner.h"


namespace {

using SelectedFileControllerTest = MediaTest;

TEST_F(SelectedFileControllerTest, ImageItems) {
    const QByteArray png = picture(10, 10, "png");
    const auto fromBytes = runTask(ImageItem::formSelectedFile(SelectedFile(QString(), {.bytes = png})));
    EXPECT_EQ(fromBytes->bytes, png);
    // The file has neither name nor type, so the extension can only come from the bytes.
    EXPECT_EQ(fromBytes->extName, QStringLiteral("png"));
    EXPECT_FALSE(fromBytes->sourceShown);
    EXPECT_FALSE(fromBytes->sourceFile);

    // A web picture keeps its address and is not downloaded here.
    const auto web = runTask(ImageItem::formSelectedFile(SelectedFile(QStringLiteral("u"), {.fullPath = QStringLiteral("https://a.b/x.jpeg?v=1.2")})));
    EXPECT_EQ(web->path, QStringLiteral("https://a.b/x.jpeg?v=1.2"));
    EXPECT_FALSE(web->bytes);
    // The query is left out of the search; otherwise the last dot, in v=1.2, would give 2.
    EXPECT_EQ(web->trueExtName(), QStringLiteral("jpeg"));

    ImageItem item(QStringLiteral("https://a.b/y.gif"), std::nullopt, QString());
    EXPECT_EQ(item.trueExtName(), QStringLiteral("gif"));
    // The sources are added from weakest to strongest: the address gives gif, the source file's
    // name overrides it with bmp, and an explicit extension beats both.
    item.sourceFile = SelectedFile(QStringLiteral("z.bmp"));
    EXPECT_EQ(item.trueExtName(), QStringLiteral("bmp"));
    item.extName = QStringLiteral("png");
    EXPECT_EQ(item.trueExtName(), QStringLiteral("png"));

    ImageItemList list;
    list.add(web);
    // Growing fills the new places with null, so readers of the list must expect empty entries.
    list.setLength(3);
    EXPECT_EQ(list.length(), 3);
    EXPECT_EQ(list[0], web);
    EXPECT_EQ(list[2], nullptr);
    list[2] = fromBytes;
    EXPECT_EQ(list[2], fromBytes);
    // Shrinking drops entries from the end, here the one just stored at index 2.
    list.setLength(1);
    EXPECT_EQ(list.length(), 1);
}

}  // namespace
