// The anchored popup on a real display server without a compositor (a virtual X display): what the
// screen shows around its rounded shape and its arrow is the window below, never black. The popup
// runs in a child of this program on that display.

#include "common/ui/anchored_popup/anchored_popup.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const char* const kScreenChild = "QB_ANCHORED_POPUP_SCREEN";

QString shotsFolder() {
    const QString folder = QDir(qEnvironmentVariable("QB_TEST_OUTPUT", QDir::tempPath())).filePath(QStringLiteral("anchored_popup"));
    QDir().mkpath(folder);
    return folder;
}

bool nearlyBlack(QRgb pixel) {
    return qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) < 40;
}

}  // namespace

// The child: a white window with a button near its top and one near its bottom, the popup open
// below the first and above the second, and the screen around it read.
TEST(AnchoredPopupScreenChild, Run) {
    if (qEnvironmentVariableIsEmpty(kScreenChild)) {
        GTEST_SKIP() << "run by AnchoredPopupOnScreen";
    }
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: white"));
    window.setGeometry(40, 40, 420, 320);
    auto* top = new QWidget(&window);
    top->setGeometry(180, 20, 60, 30);
    auto* bottom = new QWidget(&window);
    bottom->setGeometry(60, 270, 60, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    AnchoredPopup::Look look;
    look.background = QColor(0x4C, 0x4C, 0x4C);
    look.text = Qt::white;
    look.separator = QColor(0x66, 0x66, 0x66);
    look.radius = 8;
    for (QWidget* anchor : {top, bottom}) {
        const bool above = anchor == bottom;
        AnchoredPopup popup({{QStringLiteral("First entry"), {}}, {QStringLiteral("Second entry"), {}}}, look,
                            Qt::Vertical, &window);
        popup.popup(anchor);
        ASSERT_EQ(popup.opensAbove(), above);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        QTest::qWait(300);

        const QRect area = popup.geometry();
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        ASSERT_FALSE(screen.isNull());
        screen.copy(window.geometry())
            .save(QDir(shotsFolder()).filePath(above ? QStringLiteral("popup_above_on_x11.png") : QStringLiteral("popup_below_on_x11.png")));
        // The arrow's band beside the arrow and the body's rounded corners lie outside the shape:
        // the white window shows there.
        const int w = area.width();
        const int h = area.height();
        const int band = above ? h - 2 : 1;
        const int bodyTop = above ? 0 : AnchoredPopup::kArrowHeight;
        const int bodyBottom = above ? h - AnchoredPopup::kArrowHeight - 1 : h - 1;
        const QList<QPoint> outside = {{1, band},       {w / 4, band},        {w * 3 / 4, band},   {w - 2, band},
                                       {0, bodyTop},    {w - 1, bodyTop},     {0, bodyBottom},     {w - 1, bodyBottom}};
        for (const QPoint& at : outside) {
            EXPECT_FALSE(nearlyBlack(screen.pixel(area.topLeft() + at)))
                << (above ? "above" : "below") << ": black at " << at.x() << "," << at.y();
        }
        // The body itself is drawn.
        EXPECT_EQ(screen.pixel(area.topLeft() + QPoint(w / 2, bodyTop + 6)) & 0xFFFFFF,
                  look.background.rgb() & 0xFFFFFF);
        popup.close();
        QTest::qWait(50);
    }
}

TEST(AnchoredPopupOnScreen, ShowsTheWindowBelowAroundItsShapeWithoutACompositor) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty()) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kScreenChild), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 640x480x24"),
                       QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=AnchoredPopupScreenChild.Run")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
