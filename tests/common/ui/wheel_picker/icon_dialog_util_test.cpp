/*
 * Checks the icon tree and the three-wheel picker dialog built on it. The dialog runs as a started
 * task on a test window: wheels are turned, a button is clicked, and after a flush the task must
 * be done and the log shows whether a choice was confirmed. Time comes from a fake clock, so the
 * wheels move when a test advances it.
 */
#include "common/ui/wheel_picker/icon_dialog_util.h"
#include "common/ui/wheel_picker/wheel_picker.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"
#include "tests/common/ui/wheel_picker/wheel_test_support.h"
#include "tests/common/utils/theme/theme_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/log_scope.h"
#include "tests/support/stack_window.h"
#include "tests/support/started_task.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class IconPickerTest : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        // The theme is installed before the window is made, so the window is built with it in
        // place.
        theme = AppTheme::install(materialColors().front(), ThemeMode::light);
        window = std::make_unique<StackWindow>(QSize(900, 600));
    }
    void TearDown() override {
        // The window goes before the base fixture takes its own setup down.
        window.reset();
        ThemeTest::TearDown();
    }

    FakeClock clock;
    std::shared_ptr<AppTheme> theme;
    std::unique_ptr<StackWindow> window;
};

TEST_F(IconPickerTest, TreeOfIconsThreeLevelsDeep) {
    const QList<PickerTreeItem> tree = IconDialogUtil::iconTree();
    QStringList first;
    for (const PickerTreeItem& item : tree) {
        first << item.text;
    }
    EXPECT_EQ(first, QStringList({"add", "title", "face", "linear_scale", "close"}));
    EXPECT_EQ(tree.at(0).children.at(3).text, QStringLiteral("menu"));
    EXPECT_EQ(tree.at(0).children.at(3).children.size(), 2);
    EXPECT_EQ(tree.at(3).children.size(), 5);
    EXPECT_TRUE(tree.at(4).children.isEmpty());
    EXPECT_EQ(tree.at(1).children.at(0).icon, QStringLiteral("more_vert"));
}

TEST_F(IconPickerTest, ConfirmLogsTheChosenIcons) {
    auto logger = std::make_shared<RecordingLogger>();
    LogScope logs(true, logger);
    auto shown = StartedTask<void>::start(IconDialogUtil::showPickerIcons());
    flushEvents();
    WheelPicker* picker = window->shown<WheelPicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->columnCount(), 3);
    EXPECT_EQ(picker->length(2), 0) << "\"more\" has no third level";
    // Three rows on from "more" is "menu", whose two children fill the third wheel.
    turnWheel(picker, 1, 3);
    EXPECT_EQ(picker->length(2), 2);
    turnWheel(picker, 2, 1);
    // Lets the wheels come to rest, so the picture does not catch them between rows.
    clock.advance(1000);

    const QImage image = window->grab();
    EXPECT_TRUE(savePickerShot(image, QStringLiteral("icon_picker_light.png")));

    QWidget* confirm = window->stack()->top()->widget()->findChild<QWidget*>(QStringLiteral("confirm"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    flushEvents();
    EXPECT_TRUE(shown.done());
    // A whole log entry must match: row 0 is add, its row 3 menu, and that one's row 1 analytics.
    EXPECT_TRUE(logger->texts().contains(QStringLiteral("picker icons: [0, 3, 1] [add, menu, analytics]")))
        << logger->texts().join(QLatin1Char('\n')).toStdString();

    // Cancel closes without a word.
    logger->lines.clear();
    auto again = StartedTask<void>::start(IconDialogUtil::showPickerIcons());
    flushEvents();
    QTest::mouseClick(window->stack()->top()->widget()->findChild<QWidget*>(QStringLiteral("cancel")), Qt::LeftButton);
    flushEvents();
    EXPECT_TRUE(again.done());
    // Joined into one string, the search finds the words inside an entry too, not just an entry
    // equal to them.
    EXPECT_FALSE(logger->texts().join(QString()).contains(QStringLiteral("picker icons")));
}

}  // namespace
