// The export page: the picture's pixel limits on each system, then the page on the demo ledger:
// its range and order, the picture it saves and the CSV with and without the chart tables.

#include "tests/support/registry_context.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/page/chat_statistics/charts/chat_room_statistics_charts.h"
#include "app/page/chat_statistics/export/chatroom_export_items_page.h"
#include "app/page/chat_statistics/export/export_charge_rows.h"
#include "app/page/chat_statistics/export/export_picture_scale.h"
#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"
#include "app/page/chat_room/view/chat_row_images.h"
#include "common/utils/media/asset_util.h"
#include "common/ui/views/kit_switch.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"

#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "common/utils/locale/locale_messages.h"
#include "tests/app/page/chat_statistics/screen/screen_world.h"
#include "tests/common/utils/media/fake_file_dialogs.h"
#include "tests/support/look_grabs.h"
#include "tests/support/recording_toast.h"
#include "tests/support/language_scope.h"
#include "common/utils/runtime/service_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QPushButton>
#include <QImageReader>
#include <QLabel>

#include <cmath>

namespace {

TEST(ExportPictureScaleTest, EachSystemsLimitAndTheRatioWithinIt) {
    struct Case {
        const char* name;
        QSizeF area;
        double device;
        ExportPicturePlatform platform;
        bool overLimit;
        double ratio;
    };
    const double memoryRatio = std::sqrt(256.0 * 1024 * 1024 / (4 * 9000.0 * 9000.0));
    const Case cases[] = {
        {"android 5000 px at 2 passes 8192", {400, 5000}, 2, ExportPicturePlatform::android, true, 1.6384},
        {"android within", {400, 4000}, 2, ExportPicturePlatform::android, false, 2},
        {"ios 6000 px at 2 passes 11619", {400, 6000}, 2, ExportPicturePlatform::ios, true, 11619.0 / 6000},
        {"ios within", {400, 5800}, 2, ExportPicturePlatform::ios, false, 2},
        {"desktop: a month is within", {420, 9000}, 1, ExportPicturePlatform::desktop, false, 1},
        {"desktop: a year's list passes 32767 px", {420, 100000}, 1, ExportPicturePlatform::desktop, true, 0.32767},
        {"desktop: 16383 px at 2 is within", {420, 16383}, 2, ExportPicturePlatform::desktop, false, 2},
        {"desktop: 256 MiB is the other limit", {9000, 9000}, 1, ExportPicturePlatform::desktop, true, memoryRatio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportPictureScale scale = exportPictureScale(c.area, c.device, c.platform);
        EXPECT_EQ(scale.overLimit, c.overLimit);
        EXPECT_NEAR(scale.ratio, c.ratio, 1e-9);
        const double height = c.area.height() * scale.ratio;
        const double bytes = 4 * c.area.width() * c.area.height() * scale.ratio * scale.ratio;
        if (c.platform == ExportPicturePlatform::desktop) {
            EXPECT_LE(height, 32767 + 1e-6);
            EXPECT_LE(bytes, 256.0 * 1024 * 1024 + 1);
        }
    }
}

}  // namespace

namespace screen_test {
namespace {

struct ExportPageTest : ScreenWorld {
    ExportPageTest() { ServiceRegistry::instance().find<ChatRoomDataManager>()->setActiveFamilyId(world.home); }
    ChatroomExportItemsPage::Args month() {
        ChatroomExportItemsPage::Args args;
        args.familyId = world.home;
        args.rangeType = StatisticsRangeType::month;
        args.currentDate = QDateTime(QDate(2024, 3, 15), QTime(12, 0));
        return args;
    }
    static void loaded(ChatroomExportItemsPage& page) {
        overviewSettle([&] { return page.controller()->chargeList.has_value() && page.controller()->charts().has_value(); });
        overviewSettle([] { return false; }, 100);
    }
    void seed() {
        addCharge(2, 1250, utcNoon(2024, 3, 12));
        addCharge(1, 800000, utcNoon(2024, 3, 4));
        addCharge(2, 4321, utcNoon(2024, 3, 4).addSecs(3600));
        addCharge(2, 999, utcNoon(2024, 3, 14));
        addCharge(2, 555, utcNoon(2024, 2, 14));  // another month
    }
    // The page's CSV export saved as `name`: the file's text; the toasts are those of this export.
    QString exported(ChatroomExportItemsPage& page, const char* name) {
        dialogs->saveAnswer = out.filePath(QLatin1String(name));
        toasts->shown.clear();
        EXPECT_TRUE(runTask(page.doSubmit()).has_value());
        QFile file(dialogs->saveAnswer);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    ScopedRecordingToast toasts;
    // The page in the test's language at 420 wide, shown and loaded.
    static void showLoaded(ChatroomExportItemsPage& page) {
        S::provide(&page, S::current());
        page.resize(420, 800);
        page.show();
        loaded(page);
    }
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    ScopedService<FileDialogs> dialogScope{dialogs};
    QTemporaryDir out;
};

TEST_F(ExportPageTest, OpensOnTheHandedMonthOldestFirstWithTheExportsRangeTypes) {
    seed();
    ChatroomExportItemsPage page(registryContext().families, registryContext().chat, month());
    showLoaded(page);
    const ChargeOverviewController& controller = *page.controller();
    EXPECT_EQ(controller.rangeType(), StatisticsRangeType::month);
    EXPECT_EQ(controller.statisticsRangeTypes,
              (QList<StatisticsRangeType>{StatisticsRangeType::week, StatisticsRangeType::month, StatisticsRangeType::year,
                                          StatisticsRangeType::custom}));
    EXPECT_EQ(controller.pageSize, 100000);
    EXPECT_EQ(controller.maxRangeDays, 366);
    ASSERT_EQ(controller.chargeList->size(), 4u);
    for (std::size_t i = 1; i < controller.chargeList->size(); ++i) {
        EXPECT_LE((*controller.chargeList)[i - 1].chargeItem()->chargeUTCTime(),
                  (*controller.chargeList)[i].chargeItem()->chargeUTCTime());
    }
    EXPECT_TRUE(controller.listComplete());
    // Every card is laid out at full height in the picture area, with no scroll of its own.
    EXPECT_EQ(page.rows()->rowCount(), 4);
    EXPECT_EQ(page.rows()->height(), page.rows()->rowTop(4));
    EXPECT_GE(page.pictureArea()->height(), page.rows()->height());
}

TEST_F(ExportPageTest, TheCardsReadTheLedgerAsTheStatisticsListsDo) {
    seed();
    ChatroomExportItemsPage page(registryContext().families, registryContext().chat, month());
    showLoaded(page);
    const ChargeOverviewController& controller = *page.controller();
    ASSERT_EQ(page.rows()->rowCount(), 4);
    // The same card on a statistics list of the same controller: the ledger's category icon and the
    // member pictures, not the bare stored charge.
    ChatRoomStatisticsList list(page.controller(), {});
    list.resize(420, 800);
    list.reload();
    for (int row = 0; row < page.rows()->rowCount(); ++row) {
        SCOPED_TRACE(row);
        const auto pictures = [](const ChatRowLayout& layout) {
            QStringList images;
            for (const RowPiece& piece : layout.pieces) {
                if (piece.kind == RowPiece::Kind::image) {
                    images << piece.image;
                }
            }
            return images;
        };
        const QStringList exported = pictures(page.rows()->card()->rowLayout(row));
        EXPECT_EQ(exported, pictures(list.card()->rowLayout(row)));
        const ChatMessageChargeItem charge = *controller.chargeList->at(std::size_t(row)).chargeItem();
        EXPECT_TRUE(exported.contains(ChatMessageChargeItemExtension::getChargeIconUrl(charge, controller.familyId)));
        EXPECT_GE(exported.size(), 2) << "the category icon and the creator's picture";
    }
}

TEST_F(ExportPageTest, ThePictureHoldsTheWholeAreaAndIsSavedWhereTheUserChose) {
    seed();
    dialogs->saveAnswer = out.filePath(QStringLiteral("month.png"));
    ChatroomExportItemsPage page(registryContext().families, registryContext().chat, month());
    S::provide(&page, S::current());
    page.resize(420, 500);  // shorter than the area: part of it is scrolled out
    page.show();
    loaded(page);
    ASSERT_GT(page.pictureArea()->height(), 500);
    EXPECT_TRUE(runTask(page.doSavePicture()));
    ASSERT_EQ(dialogs->saveSuggestions.size(), 1u);
    EXPECT_TRUE(dialogs->saveSuggestions[0].endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(QFileInfo(dialogs->saveSuggestions[0]).fileName().startsWith(QStringLiteral("我们家_")));
    // Proposed where the user keeps pictures, not in the application's hidden data folder.
    EXPECT_EQ(QFileInfo(dialogs->saveSuggestions[0]).absolutePath(),
              FileDialogs::userFolder(QStandardPaths::PicturesLocation));
    QImageReader reader(dialogs->saveAnswer);
    const QSize expected = page.pictureArea()->size() * page.devicePixelRatioF();
    EXPECT_EQ(reader.size(), expected);
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("保存图片成功"));
}

// Rows scrolled out of view had never been painted when the picture was made: their category icons
// were still loading and the picture drew the stand-in icon. The saved picture shows each row's own
// icon, as the page draws it once the icons are there.
TEST_F(ExportPageTest, ThePictureShowsEachRowsOwnCategoryIcon) {
    seed();
    for (int day = 1; day <= 12; ++day) {
        const char* category = day % 2 ? "expense_food_breakfast" : "expense_food_snacks";
        addCharge(2, 100 + day, utcNoon(2024, 3, 20).addDays(day % 10), category);
    }
    // The records find the rooms as in the application, and the room has its categories with their
    // icons on the server, as it has once opened.
    ScopedService<ChatRoomDirectory> rooms{unowned(&client->chat->roomData())};
    ASSERT_TRUE(runTask(families->getFamilyCategories(world.home, nullptr, true, 0)));
    dialogs->saveAnswer = out.filePath(QStringLiteral("icons.png"));
    ChatroomExportItemsPage page(registryContext().families, registryContext().chat, month());
    S::provide(&page, S::current());
    page.resize(420, 400);
    page.show();
    loaded(page);
    ExportChargeRows* rows = page.rows();
    ASSERT_GT(rows->rowCount(), 10);
    ASSERT_TRUE(runTask(page.doSavePicture()));
    const QImage saved(dialogs->saveAnswer);
    ASSERT_FALSE(saved.isNull());
    overviewSettle([&] { return !rows->card()->images().loading(); });
    const QPoint origin = rows->mapTo(page.pictureArea(), QPoint());
    const double ratio = double(saved.width()) / page.pictureArea()->width();
    ASSERT_DOUBLE_EQ(ratio, 1.0);
    for (const int row : {rows->rowCount() - 2, rows->rowCount() - 1}) {
        SCOPED_TRACE(row);
        const ChatMessageChargeItem charge = *page.controller()->chargeList->at(std::size_t(row)).chargeItem();
        const QString icon = ChatMessageChargeItemExtension::getChargeIconUrl(charge, page.controller()->familyId);
        QRect box;
        for (const RowPiece& piece : rows->card()->rowLayout(row).pieces) {
            if (piece.kind == RowPiece::Kind::image && piece.image == icon) {
                box = piece.rect.toAlignedRect();
            }
        }
        ASSERT_FALSE(box.isEmpty()) << icon.toStdString();
        EXPECT_TRUE(isHttpUri(icon)) << icon.toStdString();
        const QRect inRows = box.translated(0, rows->rowTop(row));
        const QImage drawn = rows->grab(inRows).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage inPicture = saved.copy(inRows.translated(origin)).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(inPicture, drawn) << "the picture's icon of " << icon.toStdString() << " differs from the page's";
    }
}

TEST_F(ExportPageTest, TheSwitchPutsTheChartsIntoThePictureAndTheirTablesIntoTheCsv) {
    seed();
    ChatroomExportItemsPage page(registryContext().families, registryContext().chat, month());
    S::provide(&page, S::current());
    loaded(page);
    const QString plain = exported(page, "plain.csv");
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("导出成功。")});  // the range is whole: no warning
    EXPECT_FALSE(plain.contains(S::current()->statisticsTime()));
    EXPECT_EQ(plain.count(QStringLiteral("\r\n")), 2 + 4);  // subject, empty line, header, four charges
    ASSERT_NE(page.charts(), nullptr);
    EXPECT_TRUE(page.charts()->isHidden());
    page.chartSwitch()->click();
    EXPECT_TRUE(page.showCharts());
    EXPECT_FALSE(page.charts()->isHidden());
    EXPECT_FALSE(page.charts()->isLoading());
    EXPECT_FALSE(page.charts()->sections().isEmpty());
    const QString charts = exported(page, "charts.csv");
    EXPECT_TRUE(charts.contains(S::current()->statisticsTime()));
    EXPECT_TRUE(charts.contains(S::current()->statisticsCreator()));
    page.chartSwitch()->click();
    EXPECT_TRUE(page.charts()->isHidden());
    EXPECT_FALSE(exported(page, "again.csv").contains(S::current()->statisticsTime()));
}

// The charts switch is light blue when on (knob, and track at half opacity), in either theme and
// whatever colour the theme is built on.
TEST_F(ExportPageTest, TheChartsSwitchIsLightBlueWhenOn) {
    seed();
    if (AppTheme::instance() == nullptr) {
        AppTheme::install(materialColors().front(), ThemeMode::light);
    }
    const QColor lightBlue(0x03, 0xA9, 0xF4);
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance()->changeThemeMode(mode);
        ChatroomExportItemsPage page(registryContext().families, registryContext().chat, month());
        loaded(page);
        page.chartSwitch()->click();
        auto* toggle = qobject_cast<KitSwitch*>(page.chartSwitch());
        ASSERT_NE(toggle, nullptr);
        // Let the knob finish its slide before reading it.
        QElapsedTimer waited;
        waited.start();
        while (toggle->position() < 1 && waited.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const QImage settled = toggle->grab().toImage();
        const QColor knob = settled.pixelColor(toggle->knobRect().center().toPoint());
        EXPECT_NEAR(knob.red(), lightBlue.red(), 6);
        EXPECT_NEAR(knob.green(), lightBlue.green(), 6);
        EXPECT_NEAR(knob.blue(), lightBlue.blue(), 6);
        EXPECT_EQ(toggle->onColors().knob, lightBlue);
        EXPECT_EQ(toggle->onColors().track.alpha(), 0x80);
    }
    AppTheme::instance()->changeThemeMode(ThemeMode::light);
}

// The list did not load when the page opened: the export loads it first; while the server still
// refuses, the user is warned how much the file lacks before it is written as it is.
TEST_F(ExportPageTest, AnExportWhoseListStaysIncompleteWarnsFirstThenWritesWhatIsThere) {
    seed();
    world.server.failWithEnvelope("/accounting/item/list", 50001, "busy");
    ChatroomExportItemsPage page(registryContext().families, registryContext().chat, month());
    S::provide(&page, S::current());
    overviewSettle([&] { return page.controller()->charts().has_value(); });
    overviewSettle([] { return false; }, 100);
    ASSERT_FALSE(page.controller()->chargeList.has_value());

    const QString crlf = QStringLiteral("\r\n");
    EXPECT_EQ(exported(page, "refused.csv").count(crlf), 2);  // subject, empty line, header: no charges
    EXPECT_EQ(toasts->texts(), (std::vector<QString>{QStringLiteral("该时段共有 ? 条记账，只加载了 0 条，导出不完整"),
                                                      QStringLiteral("导出成功。")}));
    EXPECT_EQ(toasts->shown.front().kind, ToastKind::warning);

    world.server.clearFailures();
    EXPECT_EQ(exported(page, "whole.csv").count(crlf), 2 + 4);
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("导出成功。")});
    EXPECT_EQ(page.rows()->rowCount(), 4);
}

// The app bar is transparent over the picture, whose first 56 px are the space under it: the
// saved picture starts with that white space, the ledger's name below it.
TEST_F(ExportPageTest, ThePictureRunsBehindTheTransparentAppBar) {
    seed();
    ChatroomExportItemsPage page(registryContext().families, registryContext().chat, month());
    showLoaded(page);
    auto* bar = page.findChild<QWidget*>(QStringLiteral("exportAppBar"));
    ASSERT_NE(bar, nullptr);
    QWidget* area = page.pictureArea();
    const QPoint areaTop = area->mapTo(&page, QPoint());
    EXPECT_EQ(bar->mapTo(&page, QPoint()), areaTop) << "the bar lies over the top of the picture";
    const QLabel* name = nullptr;
    for (const QLabel* label : area->findChildren<QLabel*>()) {
        if (label->text() == page.controller()->familyName()) {
            name = label;
        }
    }
    ASSERT_NE(name, nullptr);
    EXPECT_GE(name->mapTo(area, QPoint()).y(), 56);
    const QImage picture = page.renderPicture(1);
    const QColor white = getAppThemeExt(area).white;
    for (const QPoint at : {QPoint(4, 4), QPoint(area->width() / 2, 28), QPoint(area->width() - 4, 50)}) {
        EXPECT_EQ(picture.pixelColor(at), white) << at.x() << "," << at.y();
    }
}

// A member's name shrinks to fit at most a third of the width (and what its line leaves), rather
// than being cut at once; a short name keeps its 13 px.
TEST_F(ExportPageTest, LongMemberNamesShrinkToFit) {
    world.server.edit([&](qbtest::ServerState& s) {
        s.addMember(world.home, "Maximiliane Theodora Wilhelmina");
        return 0;
    });
    EXPECT_TRUE(runTask(families->loadRemoteFamilies(true)).has_value());
    ChatroomExportItemsPage page(registryContext().families, registryContext().chat, month());
    showLoaded(page);
    bool sawLong = false;
    for (const QLabel* label : page.pictureArea()->findChildren<QLabel*>(QStringLiteral("exportMemberName"))) {
        const QString name = label->accessibleName();
        SCOPED_TRACE(name.toStdString());
        EXPECT_LE(label->width(), 420 / 3);
        const double pixels = QFontInfo(label->font()).pixelSize();
        if (name.startsWith(QStringLiteral("Maximiliane"))) {
            sawLong = true;
            EXPECT_LT(pixels, 13);
            EXPECT_GE(pixels, 4);
        } else if (name == QStringLiteral("Alice")) {
            EXPECT_EQ(pixels, 13);
            EXPECT_EQ(label->text(), name);
        }
    }
    EXPECT_TRUE(sawLong);
}

// Each member chip ends in its own 12 px, so names and the next chip's icon stand 12 px apart; on
// the desktop nothing follows the last card in the picture (no bottom inset).
TEST_F(ExportPageTest, MemberChipsStandTwelveApartAndThePictureEndsAtItsLastCard) {
    seed();
    ChatroomExportItemsPage page(registryContext().families, registryContext().chat, month());
    showLoaded(page);
    QWidget* area = page.pictureArea();
    const QList<QLabel*> names = area->findChildren<QLabel*>(QStringLiteral("exportMemberName"));
    int pairs = 0;
    for (int i = 0; i + 1 < names.size(); ++i) {
        const QPoint end = names[i]->mapTo(area, QPoint(names[i]->width(), 0));
        const QPoint next = names[i + 1]->parentWidget()->mapTo(area, QPoint());
        if (next.y() == names[i]->parentWidget()->mapTo(area, QPoint()).y()) {
            ++pairs;
            EXPECT_EQ(next.x() - end.x(), 12) << names[i]->accessibleName().toStdString();
        }
    }
    EXPECT_GT(pairs, 0);
    // Taller than the window: the picture ends where its last card does.
    page.resize(420, 360);
    overviewSettle([] { return false; }, 50);
    ASSERT_GT(area->height(), page.height());
    EXPECT_EQ(page.rows()->mapTo(area, QPoint(0, page.rows()->height())).y(), area->height());
}

// The save-picture and export buttons each take 30 % of the working width.
TEST_F(ExportPageTest, TheButtonsTakeThirtyPercentOfTheWidth) {
    seed();
    ChatroomExportItemsPage page(registryContext().families, registryContext().chat, month());
    showLoaded(page);
    int buttons = 0;
    for (const QPushButton* button : page.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("保存图片") || button->text() == QStringLiteral("导出表格")) {
            ++buttons;
            EXPECT_EQ(button->width(), page.width() * 3 / 10) << button->text().toStdString();
            EXPECT_EQ(button->height(), 40);
        }
    }
    EXPECT_EQ(buttons, 2);
}

// The note, the filter's label and the export's success are Chinese in every language.
TEST_F(ExportPageTest, TheNoteTheFilterLabelAndTheSuccessAreChineseInEnglishToo) {
    seed();
    LanguageScope english(QStringLiteral("en"));
    S::load(CatalogueLocale{QStringLiteral("en"), std::nullopt, std::nullopt});
    ChatroomExportItemsPage::Args args = month();
    args.filter = StatisticsFilterData([](StatisticsFilterDataBuilder& b) { b.chargeKind() = ChargeKind::expense; });
    ChatroomExportItemsPage page(registryContext().families, registryContext().chat, args);
    showLoaded(page);
    QStringList texts;
    for (const QLabel* label : page.pictureArea()->findChildren<QLabel*>()) {
        if (label->isVisibleTo(&page)) {
            texts << label->text();
        }
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("* 最长可以导出一年的账单"))) << texts.join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("过滤选项："))) << texts.join(QStringLiteral("|")).toStdString();
    exported(page, "english.csv");
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("导出成功。")});
    S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
}

// A filter the page was handed shows its row even when it sets nothing; no filter, no row.
TEST_F(ExportPageTest, TheFilterRowShowsForAnyFilterItWasHanded) {
    seed();
    for (const bool handed : {false, true}) {
        ChatroomExportItemsPage::Args args = month();
        if (handed) {
            args.filter = StatisticsFilterData([](StatisticsFilterDataBuilder&) {});
        }
        ChatroomExportItemsPage page(registryContext().families, registryContext().chat, args);
        showLoaded(page);
        bool shown = false;
        for (const QLabel* label : page.pictureArea()->findChildren<QLabel*>()) {
            shown = shown || (label->isVisibleTo(&page) && label->text() == QStringLiteral("过滤选项："));
        }
        EXPECT_EQ(shown, handed);
    }
}

struct ExportLookTest : ExportPageTest {
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
};

TEST_F(ExportLookTest, ThePageAndItsPicture) {
    seed();
    for (const int width : {420, 1280}) {
        const QString name = width > 420 ? QStringLiteral("export_page_wide") : QStringLiteral("export_page");
        LookGrabs::everyLook(QStringLiteral("statistics"), name, [&](Look& look) {
            S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
            ChatroomExportItemsPage::Args args = month();
            args.filter = StatisticsFilterData([](StatisticsFilterDataBuilder& b) { b.chargeKind() = ChargeKind::expense; });
            ChatroomExportItemsPage page(registryContext().families, registryContext().chat, args);
            S::provide(&page, S::current());
            page.resize(width, 820);
            page.show();
            loaded(page);
            // The charts switch on, its knob at the end of its slide: light blue.
            page.chartSwitch()->click();
            auto* toggle = qobject_cast<KitSwitch*>(page.chartSwitch());
            QElapsedTimer waited;
            waited.start();
            while (toggle != nullptr && toggle->position() < 1 && waited.elapsed() < 2000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            look.grab(&page);
            look.showsTexts({S::current()->exportSavePicture(), S::current()->exportYearNote()});
            look.hasColourIn(page.chartSwitch(), materialSwatch(QStringLiteral("lightBlue")).primary());
            look.nothingClipped();
        });
    }
    LookGrabs::everyLook(QStringLiteral("statistics"), QStringLiteral("export_picture"), [&](Look& look) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        ChatroomExportItemsPage page(registryContext().families, registryContext().chat, month());
        S::provide(&page, S::current());
        page.resize(420, 500);
        page.show();
        loaded(page);
        look.take(page.renderPicture(1), page.pictureArea());
        look.hasBackground(page.pictureArea(), getAppThemeExt(page.pictureArea()).white);
        look.showsTexts({S::current()->exportYearNote(), QStringLiteral("Alice")});
    });
    LookGrabs::everyLook(QStringLiteral("statistics"), QStringLiteral("export_picture_charts"), [&](Look& look) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        ChatroomExportItemsPage page(registryContext().families, registryContext().chat, month());
        S::provide(&page, S::current());
        page.resize(420, 500);
        page.show();
        loaded(page);
        page.setShowCharts(true);
        QTest::qWait(100);
        look.take(page.renderPicture(1), page.pictureArea());
        look.hasBackground(page.pictureArea(), getAppThemeExt(page.pictureArea()).white);
        look.showsTexts({S::current()->exportYearNote(), S::current()->statisticsTime()});
    });
}

}  // namespace
}  // namespace screen_test
