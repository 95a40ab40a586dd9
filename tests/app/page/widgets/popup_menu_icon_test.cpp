/*
 * Tests how a popup menu entry's icon becomes a widget, first alone through getIconWidget and then
 * inside a menu built by makeCustomPopupMenu. The fixture stores one two-coloured picture both as
 * an asset and as an upload on a loopback server, with a picture cache over a temporary folder, so
 * both sources can be judged by the same pixels. The menu tests show a window, pop the menu up at
 * an anchor and click where the icon stands, expecting its row to be picked. The last test swaps
 * the picture for a control made by a callback and counts the calls.
 */
#include "app/page/widgets/custom_popup_menu.h"
#include "app/page/widgets/popup_menu_icon.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/medias/image_view/url_image_cache.h"
#include "tests/common/ui/medias/media_test_support.h"
#include "tests/server/loopback_server.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace mediatest;

namespace {

// A picture twice as wide as high: left half red, right half green.
QImage halvesPicture() {
    // The 2:1 shape makes cropping visible. Covering a 20 x 20 box, the picture keeps its scale
    // and loses 10 columns on each side, so the box shows source columns 10 to 29 and the colours
    // meet at x = 10.
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(20, 0, 20, 20, Qt::green);
    return image;
}

class PopupMenuIconTest : public ::testing::Test {
protected:
    // A failed ASSERT here returns from SetUp at once and GoogleTest then skips the test body, so
    // no test runs without its folder, asset or server.
    void SetUp() override {
        ASSERT_TRUE(cacheDir.isValid());
        cache = std::make_unique<ScopedService<UrlImageCache>>(std::make_shared<UrlImageCache>(cacheDir.path()));
        ASSERT_TRUE(assets.write(QStringLiteral("assets/images/halves.png"), pngBytes(halvesPicture())));
        ASSERT_TRUE(server.start());
        server.edit([](qbtest::ServerState& s) {
            // The key is the name the tests put after "/files/" in the web address, so the two
            // must stay the same.
            s.uploads["halves"] = qbtest::UploadRecord{"halves", "image/png", pngBytes(halvesPicture()).toStdString()};
            return 0;
        });
    }
    // Members are destroyed only after TearDown, the server first. Resetting here drops the cache
    // while its folder and the server still exist.
    void TearDown() override { cache.reset(); }

    // The view drawn once its picture has come.
    static QImage drawn(QWidget* view) {
        if (auto* image = qobject_cast<UrlImage*>(view)) {
            // EXPECT and not ASSERT: a fatal assertion needs a function returning void, and this
            // one returns an image.
            EXPECT_TRUE(waitUntil([image] { return image->state() != UrlImage::State::loading; }));
        }
        // One fixed format for each kind of view, with the colour not multiplied by the alpha, so
        // the checks can read both separately.
        return view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    AssetsScope assets;
    QTemporaryDir cacheDir;
    std::unique_ptr<ScopedService<UrlImageCache>> cache;
    qbtest::LoopbackServer server;
};

TEST_F(PopupMenuIconTest, GlyphsAssetsAndWebPicturesShowAlikeInTheirBox) {
    const QString web = QString::fromStdString(server.rootUrl() + "/files/halves");
    // Pictures cover their 20 x 20 box (the middle of the wide picture, red then green, no empty
    // band above or below); a glyph is drawn in the menu's colour.
    struct Case {
        const char* name;
        PopupMenuIcon icon;
        bool picture;
    };
    const Case cases[] = {
        {"asset", PopupMenuIcon(QStringLiteral("assets/images/halves.png")), true},
        {"web address", PopupMenuIcon(web), true},
        {"glyph", PopupMenuIcon(PopupMenuGlyph{0xe899}), false},
    };
    for (const Case& c : cases) {
        // No parent is passed, so the unique_ptr is the owner and deletes the view at the end of
        // the round.
        std::unique_ptr<QWidget> view(getIconWidget({QStringLiteral("entry"), c.icon, OperationEnum::sort}, Qt::white));
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_EQ(view->size(), QSize(20, 20)) << c.name;
        EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents)) << c.name;
        const QImage image = drawn(view.get());
        if (c.picture) {
            auto* picture = qobject_cast<UrlImage*>(view.get());
            ASSERT_NE(picture, nullptr) << c.name;
            EXPECT_EQ(picture->state(), UrlImage::State::image) << c.name;
            EXPECT_EQ(picture->options().cacheDays, 7) << c.name;
            // A picture of the image view: the dark theme darkens it.
            EXPECT_EQ(picture->options().darkenMode, std::nullopt) << c.name;
            // Rows 0, 10 and 19 are the top, middle and bottom. A picture fitted whole would be 20
            // x 10 and leave rows 0 and 19 empty. Columns 2 and 17 show source columns 12 and 27,
            // one on each side of the border at 20.
            for (const int y : {0, 10, 19}) {
                EXPECT_EQ(QColor(image.pixel(2, y)), QColor(Qt::red)) << c.name << " row " << y;
                EXPECT_EQ(QColor(image.pixel(17, y)), QColor(Qt::green)) << c.name << " row " << y;
            }
        } else {
            int white = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // The bool adds 0 or 1. A QColor made from a QRgb drops the alpha, so alpha is
                    // tested on its own; the two limits leave out the soft edges of the glyph.
                    white += qAlpha(image.pixel(x, y)) > 200 && QColor(image.pixel(x, y)).lightness() > 240;
                }
            }
            EXPECT_GT(white, 20) << c.name;
        }
    }
    // The web picture came once, through the picture cache.
    EXPECT_EQ(server.http().requestsTo("/files/halves").size(), 1u);
    // An entry without an icon gives null and not an empty widget, so a caller has to check for
    // it.
    EXPECT_EQ(getIconWidget({QStringLiteral("entry"), std::nullopt, OperationEnum::sort}, Qt::white), nullptr);
}

TEST_F(PopupMenuIconTest, TheMenuShowsTheIconInItsBoxAndATapOnItPicksTheEntry) {
    QWidget window;
    window.resize(400, 500);
    auto* anchor = new QWidget(&window);
    anchor->setGeometry(300, 10, 40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString web = QString::fromStdString(server.rootUrl() + "/files/halves");
    AnchoredPopup* menu = makeCustomPopupMenu({{QStringLiteral("导出"), PopupMenuIcon(web), OperationEnum::export_},
                                               {QStringLiteral("已删除"), std::nullopt, OperationEnum::delete_}},
                                              &window);
    std::vector<int> picked;
    QObject::connect(menu, &AnchoredPopup::picked, [&picked](int index) { picked.push_back(index); });
    menu->popup(anchor);
    ASSERT_NE(menu->entries().at(0).iconView, nullptr);
    QWidget* icon = menu->entries().at(0).iconView;
    EXPECT_EQ(icon->parentWidget(), menu);
    const QRect row = menu->entryRect(0);
    // Subtracting 10, half the icon's height, centres it in the row. In a row with top 0 and
    // height 48, center().y() is 23 and the icon covers rows 13 to 32.
    EXPECT_EQ(icon->geometry(), QRect(row.left() + 20, row.center().y() - 10, 20, 20));
    EXPECT_TRUE(icon->isVisible());
    const QImage image = drawn(icon);
    EXPECT_EQ(QColor(image.pixel(2, 10)), QColor(Qt::red));
    // Taps pass through the icon to its row.
    EXPECT_EQ(menu->childAt(icon->geometry().center()), nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, icon->geometry().center());
    QApplication::processEvents();
    EXPECT_EQ(picked, std::vector<int>{0});
}

// A ready-made control is the icon as its maker makes it, a new one for every view that shows the
// entry (each owns its own), neither resized nor recoloured; in the menu it stands in the icon's box
// and taps pass through it to its row.
TEST_F(PopupMenuIconTest, AReadyMadeControlIsMadeAnewForEachViewAndShownAsItIs) {
    // The maker holds this counter by reference and copies of the entry share that reference, so
    // calls made through the menu's copy are counted here too.
    int made = 0;
    const PopupMenuItemModel item{QStringLiteral("导出"), PopupMenuWidget([&made](QWidget* parent) {
                                      ++made;
                                      auto* control = new QWidget(parent);
                                      control->setObjectName(QStringLiteral("exportMark"));
                                      control->resize(12, 18);
                                      return control;
                                  }),
                                  OperationEnum::export_};
    QWidget holder;
    // The holder owns both controls. The size 20 and the two colours are passed on purpose: the
    // control must still come out 12 x 18.
    QWidget* first = getIconWidget(item, Qt::white, 20, &holder);
    QWidget* second = getIconWidget(item, Qt::red, 20, &holder);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(first->parentWidget(), &holder);
    EXPECT_EQ(first->objectName(), QStringLiteral("exportMark"));
    EXPECT_EQ(first->size(), QSize(12, 18));
    EXPECT_TRUE(first->testAttribute(Qt::WA_TransparentForMouseEvents));
    // An icon that is set but holds no maker counts as no icon.
    EXPECT_EQ(getIconWidget({QStringLiteral("none"), PopupMenuWidget(), OperationEnum::sort}, Qt::white), nullptr);

    QWidget window;
    window.resize(400, 500);
    auto* anchor = new QWidget(&window);
    anchor->setGeometry(300, 10, 40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The menu copies its entries; the copies make their own controls.
    const QList<PopupMenuItemModel> items{item, {QStringLiteral("已删除"), std::nullopt, OperationEnum::delete_}};
    AnchoredPopup* menu = makeCustomPopupMenu(items, &window);
    std::vector<int> picked;
    QObject::connect(menu, &AnchoredPopup::picked, [&picked](int index) { picked.push_back(index); });
    menu->popup(anchor);
    QWidget* icon = menu->entries().at(0).iconView;
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->objectName(), QStringLiteral("exportMark"));
    EXPECT_EQ(icon->parentWidget(), menu);
    // Two direct calls and one for the menu make 3; copying the entries and popping the menu up
    // must add none.
    EXPECT_EQ(made, 3);
    const QRect row = menu->entryRect(0);
    // Only containment is checked, since the control keeps its own size and does not fill the
    // icon's box.
    EXPECT_TRUE(row.contains(icon->geometry()));
    QTest::mouseClick(menu, Qt::LeftButton, {}, icon->geometry().center());
    QApplication::processEvents();
    EXPECT_EQ(picked, std::vector<int>{0});
}

}  // namespace
