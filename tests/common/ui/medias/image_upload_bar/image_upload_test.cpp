/*
 * Exercises the list of picked files behind an upload bar, then the bar widget that draws and
 * edits that list. Controller tests queue an answer for the scripted picker, run the returned task
 * to its end, and read the held files, the recorded toasts and a change counter. Bar tests write
 * files into a temporary folder, grant read access to them and send mouse events, so data goes
 * from picker to controller to cards. Thumbnails form a second list beside the files, and much of
 * the checking is that both stay paired by position. Read grants sit behind static calls, so the
 * fixture resets them before and after a test.
 */
#include "common/ui/medias/gallery/image_gallery.h"
#include "common/ui/medias/image_upload_bar/image_upload_bar.h"
#include "common/ui/medias/image_upload_bar/image_upload_controller.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/medias/video/media_thumb_image.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/media/local_file_access.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"
#include "common/ui/widget_style/widget_style.h"
#include "tests/common/ui/medias/media_test_support.h"
#include "tests/common/ui/medias/scripted_playback.h"
#include "tests/common/utils/theme/theme_fixture.h"
#include "tests/support/language_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/task_runner.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

// Only the path's text is used, so the file need not exist: "/picked/a.jpg" gives the name
// "a.jpg". Leaving out the size makes the controller measure the file itself, and leaving out the
// bytes limits a duplicate check to the path.
SelectedFile named(const QString& path, std::optional<qint64> size = std::nullopt,
                   std::optional<QByteArray> bytes = std::nullopt) {
    return SelectedFile(QFileInfo(path).fileName(), {.fullPath = path, .size = size, .bytes = bytes});
}

// Keeps list order, so a single comparison checks both which files are held and where they stand.
QStringList namesOf(const ImageUploadController& controller) {
    QStringList out;
    for (const SelectedFile& file : controller.images()) {
        out << file.name();
    }
    return out;
}

// The scripted dialogs and the recording toast stand in for the picker and the messages for as
// long as the fixture lives. Tests reach the controller through controllerOf(), which also wires
// up the change counter.
class UploadTest : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        theme = AppTheme::install(materialColors().front(), ThemeMode::light);
        // Clears grants left from before, so a path is readable here just when the test itself
        // grants it.
        LocalFileAccess::reset();
    }
    void TearDown() override {
        LocalFileAccess::reset();
        ThemeTest::TearDown();
    }

    // Replaces the fixture's controller, so a pointer from an earlier call dangles and a bar built
    // on it must already be gone. The counter is not set back: it keeps adding up over the
    // controllers made in one test.
    ImageUploadController* controllerOf(QList<SelectedFile> files) {
        controller = std::make_unique<ImageUploadController>(std::move(files), [this](ImageUploadController&) { ++changes; });
        return controller.get();
    }

    // Kept so that tests can switch the mode and compare pixels with the theme's own colours.
    std::shared_ptr<AppTheme> theme;
    ScopedRecordingToast toasts;
    ScriptedDialogs dialogs;
    // Owned by the fixture and not by the test body, so it outlives the bars and windows that are
    // local to the body.
    std::unique_ptr<ImageUploadController> controller;
    // Number of times the owner callback ran; a batch of picked files should raise it by one, not
    // by one for each file.
    int changes = 0;
};

// Paths and sizes both differ, so no two entries count as duplicates: pictures(3) holds p0.jpg to
// p2.jpg with sizes 1000 to 1002.
QList<SelectedFile> pictures(int count) {
    QList<SelectedFile> out;
    for (int i = 0; i < count; ++i) {
        out << named(QStringLiteral("/picked/p%1.jpg").arg(i), 1000 + i);
    }
    return out;
}

TEST_F(UploadTest, EightHeldAndThreePickedTakesOneAndWarnsOnce) {
    ImageUploadController* c = controllerOf(pictures(8));
    dialogs.answerMedia(QList<SelectedFile>{named(QStringLiteral("/picked/a.jpg"), 1), named(QStringLiteral("/picked/b.jpg"), 2),
                                            named(QStringLiteral("/picked/c.jpg"), 3)});
    // The task's result is the number of files added, not the number picked: one of three.
    EXPECT_EQ(runTask(c->tapUploadButton()), 1);
    EXPECT_EQ(c->images().size(), 9);
    EXPECT_EQ(c->images().last().name(), QStringLiteral("a.jpg"));
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("最多仅支持添加9张图片")});
    EXPECT_EQ(toasts->shown.front().kind, ToastKind::warning);
    // One call to the owner for the whole batch.
    EXPECT_EQ(changes, 1);
    // The picker asked for several files, videos included.
    ASSERT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::mediaPicker).size(), 1u);

    // Nine held: the warning, and no picker.
    EXPECT_EQ(runTask(c->tapUploadButton()), 0);
    // Both counts are running totals: the picker still stands at the first tap's one call, while
    // the toasts have grown from one to two.
    EXPECT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::mediaPicker).size(), 1u);
    EXPECT_EQ(toasts->shown.size(), 2u);
    EXPECT_EQ(changes, 1);
}

// A dismissed picker answers with no list and a confirmed but empty one with an empty list. Both
// have to end in zero added and no call to the owner, so the counter is read after the second tap.
TEST_F(UploadTest, CancelledPickerAddsNothingAndDoesNotNotify) {
    ImageUploadController* c = controllerOf({});
    dialogs.answerMedia(std::nullopt);
    EXPECT_EQ(runTask(c->tapUploadButton()), 0);
    dialogs.answerMedia(QList<SelectedFile>{});
    EXPECT_EQ(runTask(c->tapUploadButton()), 0);
    EXPECT_EQ(changes, 0);
}

// The duplicate stands first in the picked list on purpose: a result of 1 shows that the loop went
// past it and still took b.jpg.
TEST_F(UploadTest, DuplicatesAreSkippedAndTheOthersStillTried) {
    ImageUploadController* c = controllerOf({named(QStringLiteral("/picked/a.jpg"), 10)});
    // Exactly 14 bytes long, so a declared size of 14 below is the real length and 15 differs from
    // it.
    const QByteArray same = QByteArrayLiteral("the same bytes");
    dialogs.answerMedia(QList<SelectedFile>{named(QStringLiteral("/picked/a.jpg"), 10), named(QStringLiteral("/picked/b.jpg"), 20)});
    EXPECT_EQ(runTask(c->tapUploadButton()), 1);
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("重复的图片")});

    // An equal path is enough for a duplicate. With different paths, both the bytes and the
    // declared sizes must match: 14 against 15 makes two files of the same content distinct. Equal
    // sizes without bytes prove nothing, so the last row is no duplicate.
    const struct {
        const char* what;
        SelectedFile held;
        SelectedFile picked;
        bool duplicate;
    } cases[] = {
        {"same path", named(QStringLiteral("/x/1.png")), named(QStringLiteral("/x/1.png")), true},
        {"same bytes and declared size",
         SelectedFile(QStringLiteral("1.png"), {.fullPath = QStringLiteral("/x/1.png"), .size = 14, .bytes = same}),
         SelectedFile(QStringLiteral("2.png"), {.fullPath = QStringLiteral("/y/2.png"), .size = 14, .bytes = same}), true},
        {"same bytes, other declared sizes",
         SelectedFile(QStringLiteral("1.png"), {.fullPath = QStringLiteral("/x/1.png"), .size = 14, .bytes = same}),
         SelectedFile(QStringLiteral("2.png"), {.fullPath = QStringLiteral("/y/2.png"), .size = 15, .bytes = same}), false},
        {"no bytes", named(QStringLiteral("/x/1.png"), 14), named(QStringLiteral("/y/2.png"), 14), false},
    };
    // The row variable hides the controller pointer of the same name; the check is static and
    // needs no held list.
    for (const auto& c : cases) {
        EXPECT_EQ(ImageUploadController::isDuplicate(c.held, c.picked), c.duplicate) << c.what;
    }
}

// The limit is 30 * 1024 * 1024 = 31457280 bytes and is itself already too much: a video of that
// size is refused and one byte less is taken. A picture passes at 50 MiB because the limit is not
// applied to it.
TEST_F(UploadTest, OnlyPicturesMayBeThirtyMebibytesOrMore) {
    ImageUploadController* c = controllerOf({});
    // The thumbnail column counts for taken files only; the refused row leaves the loop before it
    // is read.
    const struct {
        QString path;
        qint64 size;
        bool taken;
        bool thumbnail;
    } cases[] = {
        {QStringLiteral("/picked/exact.mp4"), 31457280, false, false},
        {QStringLiteral("/picked/under.mp4"), 31457279, true, false},
        {QStringLiteral("/picked/huge.jpg"), 50LL * 1024 * 1024, true, true},
        {QStringLiteral("/picked/paper.pdf"), 1024 * 1024, true, true},
    };
    for (const auto& item : cases) {
        // Without this a refused row would be compared with toasts of the rows before it as well.
        toasts->shown.clear();
        EXPECT_EQ(runTask(c->add(named(item.path, item.size))), item.taken) << item.path.toStdString();
        if (!item.taken) {
            EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("文件最大不能超过30m")});
            continue;
        }
        EXPECT_EQ(c->thumbImages().last().has_value(), item.thumbnail) << item.path.toStdString();
    }
    // The controller is shared by all rows and the refused exact.mp4 took no place, so index 1 is
    // huge.jpg and index 2 is paper.pdf. The document gets the bundled logo as its thumbnail,
    // whose size reads -1 and not the document's 1048576; the picture serves as its own thumbnail.
    EXPECT_EQ(c->thumbImages()[2]->fullPath(), QStringLiteral("assets/images/logo.png"));
    EXPECT_EQ(c->thumbImages()[2]->size(), -1);
    EXPECT_EQ(c->thumbImages()[1]->fullPath(), QStringLiteral("/picked/huge.jpg"));
    // add() itself does not notify.
    EXPECT_EQ(changes, 0);
}

// Covers the three outcomes for a file that declares no size: measured and under the limit, not
// measurable and no picture, not measurable but a picture.
TEST_F(UploadTest, AFileOfUnknownSizeIsMeasuredAndOnlyAPictureTakenWhenStillUnknown) {
    ImageUploadController* c = controllerOf({});
    QTemporaryDir dir;
    const QString small = QDir(dir.path()).filePath(QStringLiteral("small.mp4"));
    ASSERT_TRUE(writeFile(small, QByteArray(100, 'v')));
    // The grant has to come before add(), which is where the missing size is looked up.
    LocalFileAccess::grantRead(small);
    EXPECT_TRUE(runTask(c->add(named(small))));
    // The size is asked of the held entry, so 100 is the length of the written file and not
    // something the test declared.
    EXPECT_EQ(runTask(c->images().last().getSize()), 100);
    // Never measurable: a picture has no limit and is taken; anything else could be over the limit
    // and is refused with the limit's toast.
    toasts->shown.clear();
    EXPECT_FALSE(runTask(c->add(named(QStringLiteral("/nowhere/clip.mp4")))));
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("文件最大不能超过30m")});
    toasts->shown.clear();
    EXPECT_TRUE(runTask(c->add(named(QStringLiteral("/nowhere/photo.jpg")))));
    // A size that cannot be found out is reported as -1 and not as zero, which would look like an
    // empty file.
    EXPECT_EQ(runTask(c->images().last().getSize()), -1);
    // small.mp4 and photo.jpg; the refused clip left no entry behind.
    EXPECT_EQ(c->images().size(), 2);
    EXPECT_TRUE(toasts->shown.empty());
}

// The target is a gap in the list as it stood before the move, so a forward move lands one place
// lower once the entry is taken out. From WXYZ, 0 to 3 puts W into the gap before Z and gives
// XYWZ; 0 to 4 puts it last. Moving 1 to 1 or 1 to 2 drops X into a gap at its own side and
// changes nothing.
TEST_F(UploadTest, ReorderLandsTheEntryWhereItWasDropped) {
    const struct {
        int from, to;
        const char* order;
    } cases[] = {{0, 4, "XYZW"}, {0, 3, "XYWZ"}, {3, 0, "ZWXY"}, {1, 1, "WXYZ"}, {1, 2, "WXYZ"}, {2, 1, "WYXZ"}};
    for (const auto& c : cases) {
        const QList<SelectedFile> files{named(QStringLiteral("/p/W.jpg")), named(QStringLiteral("/p/X.mp4")),
                                        named(QStringLiteral("/p/Y.jpg")), named(QStringLiteral("/p/Z.jpg"))};
        QList<std::optional<SelectedFile>> thumbs;
        for (const SelectedFile& file : files) {
            // X.mp4 gets no thumbnail, which leaves a hole in the list; the hole shows whether the
            // thumbnails are moved along with the files.
            thumbs << ImageUploadController::thumbnailOf(file);
        }
        // Built anew for each row so that it starts from WXYZ. The change callback is empty, so a
        // reorder also has to work without an owner.
        ImageUploadController controller(files, {}, thumbs);
        ImageUploadController* up = &controller;
        up->doReorder(c.from, c.to);
        QString order;
        for (const SelectedFile& file : up->images()) {
            order += file.name().left(1);
        }
        EXPECT_EQ(order, QString::fromLatin1(c.order)) << c.from << " -> " << c.to;
        // The thumbnails move with their entries.
        for (int i = 0; i < 4; ++i) {
            // Looks the video up by name, because its index differs from row to row.
            const bool video = up->images()[i].name() == QStringLiteral("X.mp4");
            EXPECT_EQ(up->thumbImages()[i].has_value(), !video);
            if (!video) {
                EXPECT_EQ(up->thumbImages()[i]->fullPath(), up->images()[i].fullPath());
            }
        }
    }
}

// The path lists are what survives of a controller, and they lose information: the thumbnail list
// drops the empty places. Rebuilding from them must still put each thumbnail beside its own
// picture.
TEST_F(UploadTest, PathListsAndARestoreKeepThumbnailsBesideTheirPictures) {
    ImageUploadController* c = controllerOf({});
    ASSERT_TRUE(runTask(c->add(named(QStringLiteral("/p/one.jpg"), 5))));
    ASSERT_TRUE(runTask(c->add(named(QStringLiteral("/p/clip.mp4"), 5))));
    ASSERT_TRUE(runTask(c->add(named(QStringLiteral("/p/two.png"), 5))));
    // Has bytes but no path, so it is held as the fourth entry and yet missing from both path
    // lists.
    ASSERT_TRUE(runTask(c->add(SelectedFile(QStringLiteral("memory.jpg"), {.size = 3, .bytes = QByteArrayLiteral("abc")}))));
    EXPECT_EQ(c->imagesPathList(), (QStringList{"/p/one.jpg", "/p/clip.mp4", "/p/two.png"}));
    EXPECT_EQ(c->thumbImagesPathList(), (QStringList{"/p/one.jpg", "/p/two.png"}));

    // What the charge input keeps, made into a controller again.
    QList<SelectedFile> images;
    for (const QString& path : c->imagesPathList()) {
        images << named(path);
    }
    // Two thumbnails for three files. Pairing them by position would give clip.mp4 the thumbnail
    // of two.png.
    QList<std::optional<SelectedFile>> thumbs;
    for (const QString& path : c->thumbImagesPathList()) {
        thumbs << std::optional<SelectedFile>(named(path));
    }
    ImageUploadController restored(images, {}, thumbs);
    ASSERT_EQ(restored.thumbImages().size(), 3);
    EXPECT_EQ(restored.thumbImages()[0]->fullPath(), QStringLiteral("/p/one.jpg"));
    EXPECT_FALSE(restored.thumbImages()[1].has_value());
    EXPECT_EQ(restored.thumbImages()[2]->fullPath(), QStringLiteral("/p/two.png"));
    EXPECT_EQ(restored.thumbImagesPathList(), c->thumbImagesPathList());

    // A list as long as the entries pairs by position; a missing one gives none.
    ImageUploadController positional(images, {}, {std::nullopt, std::nullopt, named(QStringLiteral("/p/t.png"))});
    // Stays empty although one.jpg is a picture: given a list of full length, the constructor
    // takes it as it is and fills no gaps.
    EXPECT_FALSE(positional.thumbImages()[0].has_value());
    EXPECT_EQ(positional.thumbImages()[2]->fullPath(), QStringLiteral("/p/t.png"));
    // With no thumbnails given, the list still gets one empty place for each file, so an index
    // into the files is valid in both lists.
    ImageUploadController bare(images);
    EXPECT_EQ(bare.thumbImages().size(), 3);
    EXPECT_FALSE(bare.thumbImages()[0].has_value());
}

// Remove, reorder and clear each report once to the owner and once to the bar's rebuild hook,
// hence three and three.
TEST_F(UploadTest, RemoveClearAndReorderNotifyOwnerAndBar) {
    ImageUploadController* c = controllerOf(pictures(3));
    int rebuilds = 0;
    // Captures a local by reference while the controller lives on in the fixture, so nothing may
    // edit the controller after this body ends.
    c->setRebuildHook([&] { ++rebuilds; });
    c->remove(1);
    EXPECT_EQ(namesOf(*c), (QStringList{"p0.jpg", "p2.jpg"}));
    // Gap 2 lies past the last of the two remaining entries, so p0.jpg goes to the end.
    c->doReorder(0, 2);
    EXPECT_EQ(namesOf(*c), (QStringList{"p2.jpg", "p0.jpg"}));
    c->clear();
    EXPECT_TRUE(c->images().isEmpty());
    EXPECT_TRUE(c->thumbImages().isEmpty());
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(rebuilds, 3);
}

// Adds what a drawn bar needs: the application's bundled assets for its icons, a folder for picked
// files, and scripted players in place of real video playback.
class UploadBarTest : public UploadTest {
protected:
    void SetUp() override {
        UploadTest::SetUp();
        const QString bundle = QStringLiteral(QB_BUNDLE_APP_ASSETS);
        // Stops with the folder's name when the bundle is absent, which tells more than the pixel
        // checks failing later would.
        ASSERT_TRUE(QFileInfo::exists(bundle + QStringLiteral("/assets/images/close_rounded.png"))) << bundle.toStdString();
        root = std::make_unique<ScopedService<AssetsRoot>>(std::make_shared<AssetsRoot>(AssetsRoot{bundle}));
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // Taken down in the reverse order of set-up, so the bundle's root is withdrawn before the
        // base fixture ends.
        root.reset();
        UploadTest::TearDown();
    }

    // A picked picture file of `colour`.
    SelectedFile picked(const QString& name, const QImage& image) {
        // The file is written first, then granted, and its size is read from disk last, so the
        // declared size agrees with the content.
        const QString path = QDir(dir.path()).filePath(name);
        EXPECT_TRUE(writeFile(path, pngBytes(image)));
        LocalFileAccess::grantRead(path);
        return SelectedFile(name, {.fullPath = path, .size = QFileInfo(path).size()});
    }
    // The content is 64 filler bytes and no playable video; a test that wants a frame sets it on
    // the scripted player. The path is the same on each call, so one controller can take the clip
    // only once.
    SelectedFile pickedVideo() {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("clip.mp4"));
        EXPECT_TRUE(writeFile(path, QByteArray(64, 'v')));
        LocalFileAccess::grantRead(path);
        return SelectedFile(QStringLiteral("clip.mp4"), {.fullPath = path, .size = 64});
    }

    // Returned without a parent, so the caller has to hand it to a widget that takes it over, as
    // the tests do with the bar.
    QWidget* addButton() {
        UrlImageOptions options;
        options.url = QStringLiteral("assets/images/add_icon.png");
        options.width = 40;
        options.height = 40;
        options.fit = BoxFit::contain;
        return new UrlImage(options);
    }

    // A pointer, so that the root can be installed after the bundle check and withdrawn at a
    // chosen moment in TearDown.
    std::unique_ptr<ScopedService<AssetsRoot>> root;
    QTemporaryDir dir;
    // Collects the players made while it lives; tests reach them through its list.
    ScriptedPlaybackScope playbacks;
};

// Follows one bar from empty to three cards to two, checking that its height, hint and cards
// follow the controller.
TEST_F(UploadBarTest, EmptyBarShowsTheHintAndFilledOneItsCards) {
    ImageUploadController* c = controllerOf({});
    QWidget host;
    host.resize(360, 80);
    auto* layout = new QVBoxLayout(&host);
    auto* small = new QLabel(QStringLiteral("+"));
    small->setFixedSize(16, 16);
    auto* bar = new ImageUploadBar(c, small, QStringLiteral("长按添加图片"));
    layout->addWidget(bar);
    // Shown before the checks, since Qt reports a child as visible only when its parents are shown
    // too.
    host.show();
    EXPECT_EQ(bar->height(), ImageUploadBar::emptyHeight);
    EXPECT_TRUE(bar->emptyLabel()->isVisible());
    EXPECT_EQ(bar->emptyLabel()->text(), QStringLiteral("长按添加图片"));
    EXPECT_TRUE(bar->cards().empty());

    // Queued before the click, because the click is what opens the picker.
    dialogs.answerMedia(QList<SelectedFile>{picked(QStringLiteral("a.png"), solidImage(QSize(60, 60), Qt::red)),
                                            picked(QStringLiteral("b.png"), solidImage(QSize(60, 60), Qt::blue)), pickedVideo()});
    QTest::mouseClick(bar->addButton(), Qt::LeftButton);
    // Picking runs as a task that may finish after the click returns, so the test waits for the
    // cards.
    ASSERT_TRUE(waitUntil([&] { return bar->cards().size() == 3; }));
    EXPECT_EQ(bar->height(), ImageUploadBar::rowHeight);
    EXPECT_FALSE(bar->emptyLabel()->isVisible());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar->cards()[static_cast<size_t>(i)]->objectName(), QStringLiteral("image:%1").arg(i));
        // Cards are 50 wide and 55 apart, which leaves 5 pixels between them: they start at 0, 55
        // and 110.
        EXPECT_EQ(bar->cards()[static_cast<size_t>(i)]->geometry(), QRect(i * 55, 0, 50, 50));
    }
    EXPECT_EQ(changes, 1);
    // The add button sits at the right end of the row.
    EXPECT_EQ(bar->addButton()->geometry().right(), bar->width() - 1);

    // The remove cross of the second card.
    QTest::mouseClick(bar->removeArea(1), Qt::LeftButton);
    // Read without waiting: a click on the cross has to take b.png out before it returns.
    EXPECT_EQ(namesOf(*c), (QStringList{"a.png", "clip.mp4"}));
    EXPECT_EQ(bar->cards().size(), 2u);
}

// The same card surface serves two gestures: press, move and release reorders, while press and
// release on the spot opens the gallery.
TEST_F(UploadBarTest, DraggingACardReordersAndATapOpensTheGallery) {
    ImageUploadController* c = controllerOf({});
    for (const char* name : {"w.png", "x.png", "y.png", "z.png"}) {
        ASSERT_TRUE(runTask(c->add(picked(QString::fromLatin1(name), solidImage(QSize(20, 20), Qt::gray)))));
    }
    // The gallery opens as a page on top of a stack, so the bar has to stand inside one for the
    // tap to have somewhere to go.
    PageStack stack;
    stack.resize(400, 700);
    stack.push(new PageRoute(RouteKind::page, QStringLiteral("/home"), {}, [] { return new QWidget; }, false));
    auto* bar = new ImageUploadBar(c, addButton(), QString());
    stack.routes().front()->widget()->setLayout(new QVBoxLayout);
    stack.routes().front()->widget()->layout()->addWidget(bar);
    stack.show();
    // No wait is needed: the controller held its four files before the bar was built.
    ASSERT_EQ(bar->cards().size(), 4u);

    // Drop points, in the list: before the first centre, between centres, past the last.
    EXPECT_EQ(bar->dropIndex(10), 0);
    // The index is the number of card centres left of the point. Centres lie at 25, 80, 135 and
    // 190, so 30 has passed one, 140 three and 400 all four.
    EXPECT_EQ(bar->dropIndex(30), 1);
    EXPECT_EQ(bar->dropIndex(140), 3);
    EXPECT_EQ(bar->dropIndex(400), 4);

    // w dragged between y and z.
    QWidget* card = bar->cards()[0];
    // The middle of the first card, which is also x = 25 in the row.
    const QPoint start(25, 25);
    // Taken once before the drag. Later positions are offsets from it, so they stay right even if
    // the card follows the pointer.
    const QPoint global = card->mapToGlobal(start);
    QMouseEvent press(QEvent::MouseButtonPress, start, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(card, &press);
    // The last step puts the pointer at 25 + 125 = 150, between the centres 135 and 190. That is
    // gap 3, and moving entry 0 there makes w.png the third.
    for (int dx : {10, 60, 120, 125}) {
        const QPoint at = start + QPoint(dx, 0);
        // A move event names no button of its own; the held left button goes into the button
        // state, as Qt itself reports a drag.
        QMouseEvent move(QEvent::MouseMove, at, global + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(card, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, start, global + QPoint(125, 0), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(card, &release);
    EXPECT_EQ(namesOf(*c), (QStringList{"x.png", "y.png", "w.png", "z.png"}));
    // The drag is the one call to the owner, since the four add() calls before it made none.
    EXPECT_EQ(changes, 1);

    // A tap on the third card opens the gallery there, with its header.
    QTest::mouseClick(bar->cards()[2], Qt::LeftButton, {}, QPoint(20, 30));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ImageGallery*>(stack.top()->widget()) != nullptr; }));
    auto* gallery = qobject_cast<ImageGallery*>(stack.top()->widget());
    EXPECT_EQ(gallery->count(), 4);
    EXPECT_EQ(gallery->currentIndex().value(), 2);
    EXPECT_NE(gallery->header(), nullptr);
}

// Draws the bar in two languages and two themes, saves the four pictures, and checks single pixels
// whose colour tells whether background, picture, cross and video icon were painted.
TEST_F(UploadBarTest, BarGrabsWithTwoPicturesAndAVideo) {
    // Two photographs and a video whose first picture the player shows.
    auto scene = [](QColor sky, QColor ground, QColor sun) {
        // Sky fills the upper 150 rows and ground the lower 90, with a sun of radius 32 at the
        // upper right, so a wrong crop or scale shows in the saved picture.
        QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 0, 150);
        gradient.setColorAt(0, sky.darker(115));
        gradient.setColorAt(1, sky.lighter(130));
        painter.fillRect(QRect(0, 0, 240, 150), gradient);
        painter.fillRect(QRect(0, 150, 240, 90), ground);
        painter.setPen(Qt::NoPen);
        painter.setBrush(sun);
        painter.drawEllipse(QPointF(170, 70), 32, 32);
        return image;
    };
    for (const char* language : {"zh", "en"}) {
        for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
            // Lives for the whole pass, so building and drawing the bar both happen in this
            // language.
            LanguageScope scope(QString::fromLatin1(language));
            theme->changeThemeMode(mode);
            // Drops the previous pass's controller. Its bar is gone by now, having been destroyed
            // with the panel at the end of that pass.
            ImageUploadController* c = controllerOf({});
            ASSERT_TRUE(runTask(c->add(picked(QStringLiteral("lunch.png"), scene(QColor(0x64, 0x9F, 0xDB), QColor(0x8B, 0xC3, 0x4A), QColor(0xFF, 0xD5, 0x4F))))));
            ASSERT_TRUE(runTask(c->add(picked(QStringLiteral("receipt.png"), scene(QColor(0xF4, 0x8F, 0xB1), QColor(0x6D, 0x4C, 0x41), QColor(0xFF, 0xF5, 0x9D))))));
            ASSERT_TRUE(runTask(c->add(pickedVideo())));

            QWidget panel;
            panel.setAttribute(Qt::WA_StyledBackground);
            WidgetStyle::setBackground(&panel, PaletteColor::c_bg_white);
            // 66 less the margins of 8 above and below leaves 50, the height of a card.
            panel.resize(360, 66);
            auto* layout = new QVBoxLayout(&panel);
            layout->setContentsMargins(12, 8, 12, 8);
            const QString hint = QString::fromLatin1(language) == QStringLiteral("zh") ? QStringLiteral("添加图片或视频")
                                                                                      : QStringLiteral("Add pictures or videos");
            auto* bar = new ImageUploadBar(c, addButton(), hint);
            layout->addWidget(bar);
            panel.show();
            // Only the video makes a player. The count of one also relies on the list being
            // emptied at the end of each pass.
            ASSERT_EQ(playbacks.made.size(), 1u);
            // The picture and the ready flag are set before the signals, as the card may read them
            // as soon as it is told.
            playbacks.made.back()->picture = scene(QColor(0x26, 0x32, 0x38), QColor(0x00, 0x96, 0x88), QColor(0xFF, 0x70, 0x43));
            playbacks.made.back()->readyNow = true;
            Q_EMIT playbacks.made.back()->ready();
            Q_EMIT playbacks.made.back()->frameChanged();
            // A grab taken while a picture is loading would show its placeholder. A failed picture
            // ends the wait too; the pixel checks below are there to notice that.
            ASSERT_TRUE(waitUntil([&] {
                for (QWidget* card : bar->cards()) {
                    for (UrlImage* image : card->findChildren<UrlImage*>()) {
                        if (image->state() == UrlImage::State::loading) {
                            return false;
                        }
                    }
                }
                return true;
            }));
            // One grab serves the saved files and the checks. Panel coordinates are used directly
            // as image pixels, which holds at a device pixel ratio of 1.
            const QImage shot = panel.grab().toImage();
            const QString name = QStringLiteral("upload_bar_%1_%2.png").arg(QString::fromLatin1(language), themeModeName(mode));
            shot.save(QDir(outputFolder()).filePath(name));
            // Large copy for a closer look.
            shot.scaled(shot.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .save(QDir(outputFolder()).filePath(QStringLiteral("upload_bar_%1_%2_x3.png").arg(QString::fromLatin1(language), themeModeName(mode))));
            // The background of the panel, a picture inside the first card, the video icon in white.
            const QPoint cardOrigin = bar->cards()[0]->mapTo(&panel, QPoint(0, 0));
            // The point (2, 2) lies in the margin of 12 by 8, so no part of the bar can cover it.
            EXPECT_EQ(shot.pixelColor(2, 2), theme->c_bg_white()) << name.toStdString();
            EXPECT_NE(shot.pixelColor(cardOrigin + QPoint(6, 44)), theme->c_bg_white());
            // The remove cross is cut out of its tinted disc and lies on the picture bare: through the
            // cross's middle the picture shows, not a disc of the page's colour.
            const QWidget* remove = bar->removeArea(0);
            ASSERT_NE(remove, nullptr);
            const auto* cross = remove->findChild<UrlImage*>();
            ASSERT_NE(cross, nullptr);
            // Mapped into the panel, because the grab is of the panel and not of the cross.
            const QPoint crossCentre = cross->mapTo(&panel, QPoint(cross->width() / 2, cross->height() / 2));
            EXPECT_NE(shot.pixelColor(crossCentre), theme->c_bg_white()) << name.toStdString();
            EXPECT_NE(shot.pixelColor(crossCentre), theme->c_black80()) << name.toStdString();
            const QPoint videoCentre = bar->cards()[2]->mapTo(&panel, QPoint(20, 30));
            // The frame's own colours stay below 200: its brightest, the sun, has a lightness of
            // (255 + 67) / 2 = 161. A lighter pixel must therefore come from the icon.
            EXPECT_GT(shot.pixelColor(videoCentre).lightness(), 200) << name.toStdString();
            // Makes the count of one hold again for the next pass.
            playbacks.made.clear();
        }
    }
    // Empty, for the hint.
    for (const char* language : {"zh", "en"}) {
        LanguageScope scope(QString::fromLatin1(language));
        // The loop above ended in the dark theme, so the light one is set again.
        theme->changeThemeMode(ThemeMode::light);
        ImageUploadController* c = controllerOf({});
        QWidget panel;
        panel.setAttribute(Qt::WA_StyledBackground);
        WidgetStyle::setBackground(&panel, PaletteColor::c_bg_white);
        panel.resize(360, 60);
        auto* layout = new QVBoxLayout(&panel);
        layout->setContentsMargins(12, 8, 12, 8);
        auto* bar = new ImageUploadBar(c, addButton(), QString::fromLatin1(language) == QStringLiteral("zh") ? QStringLiteral("添加图片或视频") : QStringLiteral("Add pictures or videos"));
        layout->addWidget(bar);
        panel.show();
        // Saved for looking at only; this part has no expectations.
        panel.grab().save(QDir(outputFolder()).filePath(QStringLiteral("upload_bar_empty_%1.png").arg(QString::fromLatin1(language))));
    }
}

}  // namespace
