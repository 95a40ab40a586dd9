/*
 * Drives the voice input dialog through its static show and hide calls on a small window and
 * checks the panel it puts up. The fixture owns the text, countdown and volume values; a test sets
 * them before or after the show and reads the result from the panel's labels or from a grab of the
 * window. Time moves only when a test advances the fake clock, which carries the dialog through
 * fading in, staying, fading out and removal. Height is checked apart from the dialog, through a
 * direct call with measured fonts.
 */
#include "common/ui/ai_service/voice_input_dialog_util.h"
#include "common/ui/ai_service/voice_volume_bar.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/overlay_dialog/overlay_dialog.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"
#include "tests/common/utils/theme/theme_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/task_runner.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// An unset variable and an empty one both arrive as an empty string, so either leads to the folder
// under the system's temp path. mkpath creates missing parents and also succeeds when the folder
// is already there, so repeated calls do no harm.
QString outputFolder() {
    QString folder = QString::fromLocal8Bit(qgetenv("QB_TEST_OUTPUT"));
    if (folder.isEmpty()) {
        folder = QDir::temp().filePath(QStringLiteral("quillbook-test-output"));
    }
    QDir().mkpath(folder);
    return folder;
}

// Members are destroyed in reverse order, so the volume, countdown and text values go before the
// window. A panel left as the window's child would outlive values whose addresses it was given,
// which is why TearDown takes the dialog down first.
class VoiceInputDialogTest : public ThemeTest {
protected:
    // The animation files the build zips into the bundle.
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};

    // The base class goes first, then the theme, then the window. The 900 by 600 size matters: the
    // expected widths in the tests are worked out from it.
    void SetUp() override {
        ThemeTest::SetUp();
        theme = AppTheme::install(materialColors().front(), ThemeMode::light);
        window.resize(900, 600);
        window.show();
    }
    // Runs after tests that have already hidden their dialog too, so hiding with nothing open must
    // be harmless. The 200 ms cover the whole fade-out, and settle() then frees the widgets before
    // the base class takes its own state down.
    void TearDown() override {
        runTask(VoiceInputDialogUtil::hideVoiceInputDialog(&window, text));
        clock.advance(200);
        settle();
        ThemeTest::TearDown();
    }

    // A dialog that has left is removed on the next clock turn and deleted after it.
    void settle() {
        // Advancing by nothing runs what is already due without moving the time on.
        clock.advance(0);
        // Qt holds back deferred deletes until control returns to an event loop, which a test body
        // doesn't do, so they are sent by hand here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Where `widget` lies on the window.
    QRect onWindow(const QWidget* widget) { return QRect(widget->mapTo(&window, QPoint()), widget->size()); }

    // The colour on screen at `point` of `widget`.
    QColor colourAt(QWidget* widget, QPoint point) {
        // Grabs the whole window and not just the widget, so the fade effect on the dialog and
        // whatever lies behind it are part of the colour.
        const QImage image = window.grab().toImage();
        return image.pixelColor(widget->mapTo(&window, point));
    }

    FakeClock clock;
    std::shared_ptr<AppTheme> theme;
    QWidget window;
    Rx<QString> text{QString()};
    Rx<QString> countdown{QString()};
    Rx<double> volume{0.0};
};

TEST_F(VoiceInputDialogTest, HeightLeavesThreeLinesOfTextBesideTitleAndHint) {
    const QString title = QStringLiteral("正在听，请继续说");
    const double width = 600;
    // Measured with the same font and the same width that go into panelHeight below; another width
    // could wrap the line differently and upset the sums.
    const double titleLine = TextUtil::calcTextSize(title, theme->f_17_black80().font(), width).height();
    const double hintLine =
        TextUtil::calcTextSize(QStringLiteral("松开手指，完成输入"), theme->f_12_black60().font(), width).height();
    const double textLine = QFontMetricsF(theme->f_15_black80().font()).height();
    // The 66 in the sums is three lines of 22. A taller line would need more than that, and the
    // expected heights would no longer hold.
    ASSERT_LE(textLine, 22);
    ASSERT_GT(titleLine, 17);

    // No text and one short line give the same height, because the space for three lines has a
    // lower limit. With a title line of 24, for example, both come to 110 + 66 + 24 = 200.
    EXPECT_DOUBLE_EQ(VoiceInputDialogUtil::panelHeight(*theme, QString(), title, {}, width), 110 + 66 + titleLine);
    EXPECT_DOUBLE_EQ(VoiceInputDialogUtil::panelHeight(*theme, QStringLiteral("午饭"), title, {}, width),
                     110 + 66 + titleLine);
    VoiceInputOptions withHint;
    withHint.hintText = StyledText{QStringLiteral("松开手指，完成输入"), std::nullopt, {}};
    // A hint adds just its own measured height. The small tolerance absorbs rounding in the sum of
    // fractions.
    EXPECT_NEAR(VoiceInputDialogUtil::panelHeight(*theme, QStringLiteral("午饭"), title, withHint, width),
                110 + 66 + titleLine + hintLine, 0.01);

    // A text that wraps to several lines at this width gets three times its height.
    const QString longText = QString(QStringLiteral("今天中午在公司楼下吃了一碗牛肉面花了三十五元")).repeated(4);
    const double longHeight = TextUtil::calcTextSize(longText, theme->f_15_black80().font(), width).height();
    // Makes sure that the text really wraps. On a single line the lower limit of 66 would apply
    // and the tripling would go untested. Four lines of 22, for example, measure 88 and get 3 * 88
    // = 264.
    ASSERT_GT(longHeight, 2 * textLine);
    EXPECT_DOUBLE_EQ(VoiceInputDialogUtil::panelHeight(*theme, longText, title, {}, width),
                     110 + 3 * longHeight + titleLine);
}

TEST_F(VoiceInputDialogTest, WithoutExtrasOnlyTitleAnimationAndText) {
    text.set(QStringLiteral("午饭"));
    // The task finishes with the dialog still open, so the test goes on while the panel is up.
    runTask(VoiceInputDialogUtil::showVoiceInputDialog(&window, text));
    VoiceInputPanel* panel = VoiceInputDialogUtil::current();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->titleLabel()->text(), QStringLiteral("正在听，请继续说"));
    EXPECT_EQ(panel->textLabel()->text(), QStringLiteral("午饭"));
    // Without options the optional parts are absent: their accessors return null, so callers have
    // to check before using them.
    EXPECT_EQ(panel->volumeBar(), nullptr);
    EXPECT_EQ(panel->countdownLabel(), nullptr);
    EXPECT_EQ(panel->hintLabel(), nullptr);
    EXPECT_EQ(panel->animation()->options().url, QStringLiteral("assets/lottiefiles/browser.ltzip"));
    EXPECT_EQ(panel->animation()->size(), QSize(60, 60));

    // Desktop window wider than high: the dialog keeps max(30, 900 / 6) = 150 on each side, and
    // the card (0.8 of the width, within that) fills it. The panel is the content of the kit's
    // overlay dialog, centred over the window.
    EXPECT_EQ(panel->width(), 600);
    // Centred to the pixel (an odd height rounds the half pixel).
    const QPoint offCentre = onWindow(panel).center() - window.rect().center();
    EXPECT_EQ(offCentre.x(), 0);
    EXPECT_LE(std::abs(offCentre.y()), 1);
    OverlayDialog* dialog = VoiceInputDialogUtil::currentDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(OverlayDialogManager::layers(), QList<OverlayDialog*>{dialog});
    EXPECT_EQ(dialog->width(), 600);
    EXPECT_FALSE(dialog->options().autoClose);
    // Five seconds is well past the dialog's own show time, so only the switched-off autoClose
    // keeps it there.
    clock.advance(5000);
    EXPECT_EQ(VoiceInputDialogUtil::current(), panel) << "it stays until hidden";
    const int height = panel->height();
    // The new text reaches the open panel through the value alone, with no second call to show.
    text.set(QStringLiteral("午饭三十五元，和同事一起"));
    EXPECT_EQ(panel->textLabel()->text(), QStringLiteral("午饭三十五元，和同事一起"));
    EXPECT_EQ(panel->height(), height) << "the height is fixed at show time";
}

TEST_F(VoiceInputDialogTest, FadesInAndOutOverItsTranslucentBox) {
    // A window held upright: the kit's dialog width (the window less 30 on each side) is wider than
    // the card (0.8 of the window), which stands in the translucent box.
    window.resize(400, 800);
    runTask(VoiceInputDialogUtil::showVoiceInputDialog(&window, text));
    OverlayDialog* dialog = VoiceInputDialogUtil::currentDialog();
    VoiceInputPanel* panel = VoiceInputDialogUtil::current();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(dialog->animation(), OverlayDialogAnimation::fadeInOut);
    EXPECT_EQ(dialog->animationMs(), 200);
    EXPECT_EQ(dialog->showMs(), 1400);
    EXPECT_FALSE(dialog->options().autoClose);
    ASSERT_TRUE(dialog->options().backgroundColor.has_value());
    EXPECT_EQ(*dialog->options().backgroundColor, theme->c_black20());
    // 400 less 30 on each side is 340, and 0.8 of 400 is 320. That leaves 10 pixels of the box
    // free on each side of the card, which the colour samples below depend on.
    EXPECT_EQ(dialog->width(), 340);
    EXPECT_EQ(panel->width(), 320);
    EXPECT_GT(dialog->width(), panel->width());
    // Gives -1 when the panel carries no effect. That matches neither the check for 0 nor the
    // checks above 0, so a missing fade can't pass for a transparent one.
    const auto opacity = [dialog] {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(dialog->panel()->graphicsEffect());
        return fade != nullptr ? fade->opacity() : -1.0;
    };
    // Clear when it is shown; in from the first tick (100 ms) to 300 ms.
    EXPECT_EQ(opacity(), 0.0);
    clock.advance(100);
    EXPECT_EQ(dialog->action(), OverlayDialogAction::enter);
    // Now at 200 ms, halfway between the start at 100 and the end at 300. The 120 ms that follow
    // lead to 320, just past the end.
    clock.advance(100);
    EXPECT_GT(opacity(), 0.0);
    EXPECT_LT(opacity(), 1.0);
    clock.advance(120);
    EXPECT_EQ(opacity(), 1.0);
    // The translucent box shows beside the card.
    const QImage shown = window.grab().toImage();
    const QRect card = onWindow(panel);
    // 4 pixels out is inside the 10 pixel strip of the box, and 16 pixels out is beyond it, on the
    // bare page.
    const QColor inBox = shown.pixelColor(card.left() - 4, card.center().y());
    const QColor outside = shown.pixelColor(card.left() - 16, card.center().y());
    EXPECT_LT(inBox.lightness(), outside.lightness()) << "the box darkens the page around the card";
    // Hidden: it fades out over 200 ms, then goes.
    clock.advance(5000);
    EXPECT_EQ(VoiceInputDialogUtil::current(), panel) << "it stays until hidden";
    runTask(VoiceInputDialogUtil::hideVoiceInputDialog(&window, text));
    // The state changes as soon as hide has run, before any time passes; only the fade still needs
    // the clock.
    EXPECT_EQ(dialog->action(), OverlayDialogAction::leave);
    // The plain pointer dangles once settle() has deleted the dialog, and the opacity lambda holds
    // that same pointer. After settle() only this guarded pointer may be looked at.
    QPointer<OverlayDialog> leaving = dialog;
    clock.advance(100);
    EXPECT_GT(opacity(), 0.0);
    EXPECT_LT(opacity(), 1.0);
    clock.advance(120);
    settle();
    EXPECT_TRUE(leaving.isNull());
}

TEST_F(VoiceInputDialogTest, VolumeCountdownAndHintFollowTheirValues) {
    // Set before the show, so the panel has to take up the values it finds and not just later
    // changes.
    volume.set(0.5);
    countdown.set(QStringLiteral("9"));
    VoiceInputOptions options;
    // The options carry addresses, so the volume and the countdown must outlive the panel.
    options.volume = &volume;
    options.timeProgress = &countdown;
    // The second span is nested in the first, and the label's text has to contain the nested words
    // as well.
    options.hintText = StyledText{QStringLiteral("松开手指，"), std::nullopt,
                                  {StyledText{QStringLiteral("完成输入"), QFont(QString(), -1, QFont::Bold), {}}}};
    runTask(VoiceInputDialogUtil::showVoiceInputDialog(&window, text, options));
    // Faded in.
    clock.advance(300);
    VoiceInputPanel* panel = VoiceInputDialogUtil::current();
    ASSERT_NE(panel, nullptr);
    VoiceVolumeBar* bar = panel->volumeBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->size(), QSize(80, 12));
    EXPECT_EQ(panel->countdownLabel()->text(), QStringLiteral("9"));
    EXPECT_TRUE(panel->hintLabel()->text().contains(QStringLiteral("完成输入")));
    EXPECT_EQ(panel->hintLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

    const QColor yellow = theme->c_yellow();
    const QColor grey = theme->c_grayF0();
    // Within a step: the panel is drawn through its fade.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
               std::abs(a.blue() - b.blue()) <= 1;
    };
    // The bar is 80 wide, so a volume of 0.5 fills it up to 40: the point at 20 is yellow and the
    // one at 60 still grey. Full volume turns the second yellow, and zero turns the first grey.
    // The height 6 is the middle of its 12 pixels.
    EXPECT_TRUE(near(colourAt(bar, {20, 6}), yellow));
    EXPECT_TRUE(near(colourAt(bar, {60, 6}), grey));
    // No wait is needed between setting and checking, since colourAt grabs the window afresh and a
    // grab paints at once.
    volume.set(1.0);
    EXPECT_TRUE(near(colourAt(bar, {60, 6}), yellow));
    volume.set(0.0);
    EXPECT_TRUE(near(colourAt(bar, {20, 6}), grey));

    countdown.set(QStringLiteral("3"));
    EXPECT_EQ(panel->countdownLabel()->text(), QStringLiteral("3"));
    EXPECT_EQ(panel->countdownLabel()->palette().color(QPalette::WindowText), theme->c_red());
}

TEST_F(VoiceInputDialogTest, HideWithoutPanelDoesNothingAndASecondShowReplacesTheFirst) {
    // Hiding before anything was shown has to finish normally and leave no current panel.
    runTask(VoiceInputDialogUtil::hideVoiceInputDialog(&window, text));
    EXPECT_EQ(VoiceInputDialogUtil::current(), nullptr);

    runTask(VoiceInputDialogUtil::showVoiceInputDialog(&window, text));
    // A guarded pointer, because this panel is deleted while the test still holds it.
    QPointer<VoiceInputPanel> first = VoiceInputDialogUtil::current();
    runTask(VoiceInputDialogUtil::showVoiceInputDialog(&window, text));
    VoiceInputPanel* second = VoiceInputDialogUtil::current();
    // The second panel is current at once, although the first is still fading out under the same
    // window.
    EXPECT_NE(second, first.data());
    // The first fades out, then goes.
    clock.advance(200);
    settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(OverlayDialogManager::layers().size(), 1);
    EXPECT_EQ(window.findChildren<VoiceInputPanel*>().size(), 1);

    // The current panel and the layer are gone as soon as hide has run. The widget itself stays a
    // child of the window through the fade, so the search for children comes after the clock has
    // moved and settle() has run.
    runTask(VoiceInputDialogUtil::hideVoiceInputDialog(&window, text));
    EXPECT_EQ(VoiceInputDialogUtil::current(), nullptr);
    EXPECT_TRUE(OverlayDialogManager::layers().isEmpty());
    clock.advance(200);
    settle();
    EXPECT_TRUE(window.findChildren<VoiceInputPanel*>().isEmpty());
}

TEST_F(VoiceInputDialogTest, ListeningPanelInBothLanguagesAndThemes) {
    struct Look {
        const char* language;
        ThemeMode mode;
        const char* spoken;
        const char* hint;
    };
    const Look looks[] = {
        {"zh", ThemeMode::light, "午饭三十五元", "松开手指，完成输入"},
        {"zh", ThemeMode::dark, "午饭三十五元", "松开手指，完成输入"},
        {"en", ThemeMode::light, "lunch thirty five yuan", "Release to finish"},
        {"en", ThemeMode::dark, "lunch thirty five yuan", "Release to finish"},
    };
    // No round hides its dialog: the next show replaces it, and TearDown removes the last one.
    for (const Look& look : looks) {
        // Language and theme are switched before the show, so the panel is built with both already
        // in place.
        LocaleMessages::setup(QString::fromLatin1(look.language));
        theme->changeThemeMode(look.mode);
        text.set(QString::fromUtf8(look.spoken));
        countdown.set(QStringLiteral("8"));
        volume.set(0.6);
        VoiceInputOptions options;
        options.volume = &volume;
        options.timeProgress = &countdown;
        // The Chinese looks show example sentences with coloured words.
        const bool coloured = QString::fromLatin1(look.language) == QStringLiteral("zh");
        if (coloured) {
            options.hintText = StyledText{QString(), std::nullopt,
                                          {StyledText{QStringLiteral("记账 "), std::nullopt, {}, QColor(0xF4, 0x43, 0x36)},
                                           StyledText{QStringLiteral("买菜 "), std::nullopt, {}, QColor(0x4C, 0xAF, 0x50)},
                                           StyledText{QStringLiteral("31元\n"), std::nullopt, {}}}};
        } else {
            options.hintText = StyledText{QString::fromUtf8(look.hint), std::nullopt, {}};
        }
        runTask(VoiceInputDialogUtil::showVoiceInputDialog(&window, text, options));
        // Covers the new panel's fade-in, which ends at 300 ms, and the 200 ms fade-out of the one
        // it replaces.
        clock.advance(400);
        VoiceInputPanel* panel = VoiceInputDialogUtil::current();
        ASSERT_NE(panel, nullptr);

        // One grab serves all the pixel checks of this round, so nothing may change the panel
        // before it is taken.
        const QImage image = window.grab().toImage();
        const QString file = QDir(outputFolder())
                                 .filePath(QStringLiteral("voice_input_%1_%2.png")
                                               .arg(QString::fromLatin1(look.language), themeModeName(look.mode)));
        ASSERT_TRUE(image.save(file)) << file.toStdString();
        EXPECT_EQ(image.pixelColor(onWindow(panel).topLeft() + QPoint(panel->width() / 2, 2)), theme->c_bg_white())
            << file.toStdString();
        // The text is painted: dark on the light card, light on the dark one.
        const QRect textArea = onWindow(panel->textLabel());
        // Only the top 24 rows are searched. Each comparison adds 0 or 1, so this counts pixels,
        // and asking for more than 40 keeps a few stray ones from passing as text.
        int inked = 0;
        for (int y = textArea.top(); y < textArea.top() + 24; ++y) {
            for (int x = textArea.left(); x < textArea.right(); ++x) {
                const int lightness = image.pixelColor(x, y).lightness();
                inked += look.mode == ThemeMode::light ? lightness < 100 : lightness > 160;
            }
        }
        EXPECT_GT(inked, 40) << file.toStdString();
        // The red words are red.
        const QRect hintArea = onWindow(panel->hintLabel());
        // The first hint word, 244, 67, 54, meets all three limits, while the green one, 76, 175,
        // 80, fails on red already. The check below works both ways: the Chinese hint must show
        // red and the English one must not.
        int red = 0;
        for (int y = hintArea.top(); y <= hintArea.bottom(); ++y) {
            for (int x = hintArea.left(); x <= hintArea.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                red += pixel.red() > 180 && pixel.green() < 120 && pixel.blue() < 120;
            }
        }
        EXPECT_EQ(red > 5, coloured) << file.toStdString();
        // The bundle's animation plays through the image view, darkened in the dark theme.
        UrlImage* animation = panel->animation();
        // Stops the test here if the animation isn't loaded, because the next lines go on to use
        // its view.
        ASSERT_EQ(animation->state(), UrlImage::State::animation) << file.toStdString();
        EXPECT_EQ(animation->darkened(), look.mode == ThemeMode::dark);
        EXPECT_GT(animation->animationView()->currentFrame(), 0);
        // And it shows on the card in both themes (the panel's own fading effect around it).
        const QRect drawn = onWindow(animation);
        // The sum over the channels is compared last and adds 0 or 1. A pixel 25 off in each
        // channel sums to 75 and counts; one 15 off sums to 45 and doesn't. At 60 by 60 there are
        // 3600 pixels to look at.
        int painted = 0;
        for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
            for (int x = drawn.left(); x <= drawn.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                const QColor card = theme->c_bg_white();
                painted += std::abs(pixel.red() - card.red()) + std::abs(pixel.green() - card.green()) +
                               std::abs(pixel.blue() - card.blue()) > 60;
            }
        }
        EXPECT_GT(painted, 200) << file.toStdString();

        // The animation four times as large, for a closer look.
        QImage large(panel->animation()->size() * 4, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it is filled before anything is drawn on it.
        large.fill(theme->c_bg_white());
        QPainter painter(&large);
        painter.scale(4, 4);
        // With DrawChildren alone the widget's window background is left out, and the card colour
        // filled in above stays behind the animation.
        panel->animation()->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        // The painter has to let go of the image before it is saved.
        painter.end();
        large.save(QDir(outputFolder()).filePath(QStringLiteral("voice_input_animation_%1.png").arg(themeModeName(look.mode))));
    }
    // The language outlasts this test, and other tests here expect the Chinese title.
    LocaleMessages::setup(QStringLiteral("zh"));
}

}  // namespace
