// The desktop's open and save dialogs are awaited, not run in a loop of their own: the caller's
// task waits while the event loop goes on, and the user's choice or cancel finishes it.

#include "common/ui/picker_file/desktop_file_dialogs.h"
#include "tests/support/task_runner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The file dialog that is open, once the event loop has shown it.
QFileDialog* openFileDialog() {
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
                return dialog;
            }
        }
    }
    return nullptr;
}

// Starts `task` and keeps its result; the task runs on until the dialog closes (also after a test
// that stopped early, into the run it shares with this).
template <typename T>
struct Started {
    explicit Started(QCoro::Task<T> task) : run(testing_support::startRun(std::move(task))) {}
    std::shared_ptr<testing_support::TaskRun<T>> run;
    const bool& done = run->done;
    std::optional<T>& result = run->result;
};

class FileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QFile file(QDir(folder.path()).filePath(QStringLiteral("receipt.png")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    void TearDown() override {
        // A dialog a failed test left open must not answer for the next one.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QFileDialog*>(widget) != nullptr) {
                delete widget;
            }
        }
    }

    QTemporaryDir folder;
    DesktopFileDialogs dialogs;
};

TEST_F(FileDialogsTest, OpenDialogIsAwaitedAndGivesThePickedFile) {
    Started<QStringList> picking(dialogs.getOpenFileNames(QStringLiteral("Pick"), QStringLiteral("Images (*.png)"), false));
    QFileDialog* dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(picking.done) << "the task waits for the user without blocking the event loop";
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Images (*.png)")});

    const QString path = QDir(folder.path()).filePath(QStringLiteral("receipt.png"));
    // What the user types into the name field.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(path);
    static_cast<QDialog*>(dialog)->accept();  // the OK button
    testing_support::spinUntil(picking.done, 5000);
    ASSERT_TRUE(picking.done);
    EXPECT_EQ(*picking.result, QStringList{path});
}

TEST_F(FileDialogsTest, CancelledDialogsGiveNothing) {
    Started<QStringList> picking(dialogs.getOpenFileNames(QString(), QString(), true));
    QFileDialog* open = openFileDialog();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFiles);
    open->reject();
    testing_support::spinUntil(picking.done, 5000);
    ASSERT_TRUE(picking.done);
    EXPECT_TRUE(picking.result->isEmpty());

    const QString suggested = QDir(folder.path()).filePath(QStringLiteral("chart.png"));
    Started<QString> saving(dialogs.getSaveFileName(QString(), suggested, QStringLiteral("Images (*.png)")));
    QFileDialog* save = openFileDialog();
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(saving.done);
    save->reject();
    testing_support::spinUntil(saving.done, 5000);
    ASSERT_TRUE(saving.done);
    EXPECT_TRUE(saving.result->isEmpty());
}

TEST_F(FileDialogsTest, SaveDialogProposesTheSuggestedPathAndGivesTheChosenOne) {
    const QString suggested = QDir(folder.path()).filePath(QStringLiteral("chart.png"));
    Started<QString> saving(dialogs.getSaveFileName(QStringLiteral("Save"), suggested, QStringLiteral("Images (*.png)")));
    QFileDialog* dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(saving.done);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().first()).fileName(), QStringLiteral("chart.png"));
    static_cast<QDialog*>(dialog)->accept();  // the OK button
    testing_support::spinUntil(saving.done, 5000);
    ASSERT_TRUE(saving.done);
    EXPECT_EQ(QFileInfo(*saving.result).fileName(), QStringLiteral("chart.png"));
    EXPECT_EQ(QFileInfo(*saving.result).dir().canonicalPath(), QDir(folder.path()).canonicalPath());
}

// Closed, the dialog gives the keys back to the window that opened it: without a window manager
// nothing else would activate it, and the keys would stay on the screen's root until a click.
TEST_F(FileDialogsTest, ClosingGivesTheKeysBackToTheWindowThatOpenedIt) {
    QWidget main;
    auto* field = new QLineEdit(&main);
    main.resize(300, 200);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }, 5000));
    field->setFocus();
    Started<QStringList> picking(dialogs.getOpenFileNames(QStringLiteral("Pick"), QStringLiteral("Images (*.png)"), false));
    QFileDialog* dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }, 5000));
    dialog->reject();
    testing_support::spinUntil(picking.done, 5000);
    ASSERT_TRUE(picking.done);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }, 5000));
    EXPECT_EQ(QApplication::focusWidget(), field);
}

}  // namespace
