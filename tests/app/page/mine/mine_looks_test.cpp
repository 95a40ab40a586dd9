// Pictures of every screen of the mine tab, and its preference switches at every width and font scale.

#include "app/page/mine/charge_preference_page.h"
#include "app/page/mine/privacy_lock.h"
#include "app/page/mine/privacy_screen_locked_page.h"
#include "app/page/mine/tab_mine_page.h"
#include "common/ui/views/elided_label.h"
#include "common/utils/theme/app_theme.h"
#include "tests/app/page/mine/mine_pages_fixture.h"
#include "tests/support/look_grabs.h"
#include "tests/support/os_scope.h"

#include <QScrollArea>
#include <QScrollBar>

// Every switch of the charge preferences lies whole across the page's visible width: inside the
// scrolling view, left of its scroll bar.
void expectSwitchesInside(ChargePreferencePage* page, const std::string& where) {
    // An ASSERT in this helper returns from the helper alone: the calling test goes on with its
    // next width or look. The `where` text is therefore what tells one failed round from another.
    ASSERT_NE(page, nullptr) << where;
    auto* scroll = qobject_cast<QScrollArea*>(page->body());
    ASSERT_NE(scroll, nullptr) << where;
    const QWidget* viewport = scroll->viewport();
    // The view and the bar have different parents, so both points are mapped into the scroll area
    // before they are compared. The view's right edge may touch the bar's left edge but not pass
    // it. With the bar hidden there is nothing to overlap, and the comparison is left out.
    if (const QScrollBar* bar = scroll->verticalScrollBar(); bar->isVisible()) {
        EXPECT_LE(viewport->mapTo(scroll, QPoint(viewport->width(), 0)).x(), bar->mapTo(scroll, QPoint()).x()) << where;
    }
    // An empty list would let the loop below pass without having looked at a single switch.
    ASSERT_FALSE(page->toggleTexts().isEmpty()) << where;
    for (const QString& text : page->toggleTexts()) {
        const QAbstractButton* toggle = page->toggle(text);
        // QRect::right() is left + width - 1, which is why the right side is compared with `<`. In
        // a view 320 wide, a switch 40 wide placed at 280 ends at 319 and passes; placed at 281 it
        // ends at 320 and fails.
        const QRect rect(toggle->mapTo(viewport, QPoint()), toggle->size());
        EXPECT_TRUE(rect.left() >= 0 && rect.right() < viewport->width())
            << where << ": the switch of \"" << text.toStdString() << "\" spans " << rect.left() << ".."
            << rect.right() << " of a view " << viewport->width() << " wide";
    }
}

// ---- pictures

// From a narrow phone to a wide desktop window, at the smallest and largest font scales and those
// between: every switch ends inside the page, before its scroll bar.
TEST_F(AccountPagesTest, PreferenceSwitchesStayInsideAtEveryWidthAndFontScale) {
    LookGrabs::setUp();
    // Two languages, four scales and five widths make 40 layouts. The languages matter because the
    // length of a text decides how much room its row leaves for the switch.
    for (const char* language : {"zh", "en"}) {
        speakMine(QString::fromLatin1(language));
        for (const double scale : {0.7, 1.0, 1.1, 1.5}) {
            runTask(AppTheme::instance()->changeScaleFontSize(scale));
            // Opened in a wide window, then the window made narrower and wider again.
            window.resize(1000, 760);
            // A child widget without a layout doesn't follow its parent's size, so `root` is given
            // the window's size by hand after each resize. Left out, the page would keep the old
            // width and the round would measure the wrong layout.
            root->resize(window.size());
            // Opened anew for each scale, so that the widths below act on a page first laid out
            // 1000 wide: the step to 320 makes it narrower, and the following ones widen it up to
            // 1600.
            RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/chargePreference"));
            waitMine(50);
            for (const int width : {320, 420, 700, 1000, 1600}) {
                window.resize(width, 760);
                root->resize(window.size());
                waitMine(50);
                // The page is looked up again for each width, so no pointer is carried across the
                // waits. std::to_string writes a double with six decimals: a failure reads like
                // "zh scale 0.700000 width 320".
                expectSwitchesInside(top<ChargePreferencePage>(), std::string(language) + " scale " +
                                                                      std::to_string(scale) + " width " +
                                                                      std::to_string(width));
            }
        }
    }
    // The scale is held by the AppTheme singleton and the fixture's destructor doesn't reset it,
    // so the test itself puts back 1.0, the window size and the language it started with.
    runTask(AppTheme::instance()->changeScaleFontSize(1.0));
    window.resize(420, 860);
    root->resize(window.size());
    speakMine(QStringLiteral("zh"));
    LookGrabs::tearDown();
}

TEST_F(AccountPagesTest, Looks) {
    user->profile().notDisturbStart.set(QStringLiteral("00:00"));
    user->profile().notDisturbEnd.set(QStringLiteral("06:00"));
    // The texts are functions rather than ready lists because S::current() follows the language
    // last loaded. Lists built here would stay in the language spoken at this point, and looks in
    // another language would be compared with the wrong words.
    const struct {
        const char* name;
        const char* route;
        // What the page must show.
        std::function<QStringList()> texts;
    } looks[] = {
        {"account_settings", "/accountNumberSettings",
         [] {
             const auto s = S::current();
             return QStringList{s->accountSettingsTitle(), s->accountSettingsPersonal(),
                                s->accountSettingsChangePassword(), s->accountSettingsCancelAccount(),
                                s->accountSettingsLogout()};
         }},
        {"profile_editor", "/user/profile_editor",
         [] {
             const auto s = S::current();
             return QStringList{s->profileEditorTitle(), s->profileEditorAvatar(), s->profileEditorNickname(),
                                s->profileEditorSynopsis()};
         }},
        {"change_password", "/user/change_password",
         [] {
             const auto s = S::current();
             return QStringList{s->passwordChangeTitle(), s->passwordNewLabel(), s->passwordAgainLabel(),
                                s->passwordComplete()};
         }},
        {"forget_password", "/user/forget_password",
         [] {
             return QStringList{S::current()->passwordRetrieveTitle(), S::current()->passwordComplete()};
         }},
        {"cancel_account", "/user/cancel_account",
         [] {
             const auto s = S::current();
             return QStringList{s->revokeTitle(), s->revokeNoticeHeading(), s->revokeNotice1(), s->revokeAgree(),
                                s->revokeNext()};
         }},
        {"revoke_code", "/user/authentication",
         [] {
             return QStringList{S::current()->revokeAuthTitle(), S::current()->revokeAuthNote(),
                                S::current()->revokeSubmit()};
         }},
        {"download", "/setting/download",
         [] {
             const auto s = S::current();
             return QStringList{s->downloadApp(), s->downloadAndroidAPP(), s->downloadIosApp(), s->downloadWindowApp()};
         }},
        {"charge_preference", "/setting/chargePreference", [] {
             const auto s = S::current();
             return QStringList{s->chargePreference(), s->preferenceNoAutoEnterLast(), s->preferenceGlobalRange(),
                                s->preferenceBehaviourHeading()};
         }}};
    LookGrabs::setUp();
    for (const auto& page : looks) {
        LookGrabs::everyLook(QStringLiteral("mine"), QString::fromLatin1(page.name), [&](Look& look) {
            // The order matters: first the generated texts are loaded for the locale code now in
            // force, then the shell is rebuilt, then the page is opened, so that the page is built
            // with the new texts.
            speakMine(LocaleMessages::currentCode());
            root->rebuild();
            // offAllNamed replaces the whole stack, so no page of an earlier look remains below.
            // All routes get the same phone number argument, which spares the table a column for
            // arguments.
            RouteMapBase::instance()->offAllNamed(QString::fromLatin1(page.route),
                                                  QVariantMap{{QStringLiteral("phoneNumber"), q(kMinePhone)}});
            // The event loop keeps running for 300 ms, giving the opened page time to lay itself
            // out before it is drawn.
            waitMine(300);
            look.grab(&window);
            look.showsTexts(page.texts());
            look.nothingClipped();
            // top() casts to the wanted page type and gives null for another one, so of the eight
            // rows just the charge preferences go through the switch check.
            if (auto* preferences = top<ChargePreferencePage>()) {
                expectSwitchesInside(preferences, look.file().toStdString());
            }
        });
    }
    // The lower half of the preferences: the clear switches in columns and the option strip, in a
    // phone-wide window and in a desktop-wide one (the rows and their lines span the page, the strip
    // shows every tile).
    for (const int width : {420, 1280}) {
        // The size is set outside everyLook, as it holds for all looks of this round. 420 is the
        // phone width and saves under "charge_preference_end", 1280 under
        // "charge_preference_wide"; with one shared name the two rounds could not be told apart.
        window.resize(width, 860);
        root->resize(window.size());
        const QString name = width > 420 ? QStringLiteral("charge_preference_wide") : QStringLiteral("charge_preference_end");
        LookGrabs::everyLook(QStringLiteral("mine"), name, [&](Look& look) {
            speakMine(LocaleMessages::currentCode());
            root->rebuild();
            RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/chargePreference"));
            waitMine(300);
            if (auto* page = top<ChargePreferencePage>()) {
                if (auto* scroll = qobject_cast<QScrollArea*>(page->body())) {
                    // Scrolled after the wait and not before: a scroll bar clamps its value to its
                    // range, so on a page not yet laid out the maximum could still be 0 and the
                    // picture would show the top.
                    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                }
            }
            // A second, shorter wait lets the scrolled page settle before the grab.
            waitMine(100);
            look.grab(&window);
            look.showsTexts({S::current()->preferenceClearHeading(), S::current()->preferenceClearMoney(),
                             S::current()->preferenceSortHeading(), S::current()->preferenceSortHint()});
            look.nothingClipped();
            expectSwitchesInside(top<ChargePreferencePage>(), look.file().toStdString());
        });
    }
    // Back to the fixture's size, which the looks below at the larger font scale are meant for.
    window.resize(420, 860);
    root->resize(window.size());
    // Larger text: the switches still end inside the page.
    runTask(AppTheme::instance()->changeScaleFontSize(1.1));
    LookGrabs::everyLook(QStringLiteral("mine"), QStringLiteral("charge_preference_scaled"), [&](Look& look) {
        speakMine(LocaleMessages::currentCode());
        root->rebuild();
        RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/chargePreference"));
        waitMine(300);
        look.grab(&window);
        look.showsTexts({S::current()->chargePreference(), S::current()->preferenceNoAutoEnterLast()});
        look.nothingClipped();
        expectSwitchesInside(top<ChargePreferencePage>(), look.file().toStdString());
    });
    runTask(AppTheme::instance()->changeScaleFontSize(1.0));
    LookGrabs::everyLook(QStringLiteral("mine"), QStringLiteral("tab_mine"), [&](Look& look) {
        speakMine(LocaleMessages::currentCode());
        // The tab is built as a window of its own, outside the shell's page stack, so it is sized,
        // shown and grabbed itself. A new one is made in each look, after the language is loaded,
        // and goes away with the look.
        TabMinePage tab(registryContext());
        tab.resize(420, 860);
        tab.show();
        waitMine(300);
        look.grab(&tab);
        look.showsTexts({S::current()->chargePreference(), S::current()->mineNoAlertTime(),
                         S::current()->mineBrightness(), S::current()->mineFontSize(), S::current()->mineContact()});
        look.nothingClipped();
    });
    // The summary takes at most two lines, the second cut with an ellipsis where the text goes on
    // (a summary as long as eight is given to the header as it stands).
    for (const char* language : {"zh", "en"}) {
        speakMine(QString::fromLatin1(language));
        TabMinePage tab(registryContext());
        tab.resize(420, 860);
        tab.show();
        waitMine(100);
        auto* summary = tab.findChild<ElidedLabel*>(QStringLiteral("mineSummary"));
        ASSERT_NE(summary, nullptr) << language;
        EXPECT_EQ(summary->maxLines(), 2);
        // The ordinary summary must fit uncut. This also makes sure that the ellipsis found
        // further down comes from the longer text.
        EXPECT_FALSE(summary->isElided()) << language;
        EXPECT_EQ(summary->shownText(), summary->fullText()) << language;
        // Taken before the text is replaced: the eight copies are made from it, and the start of
        // the first shown line is compared with it.
        const QString once = summary->fullText();
        QStringList many;
        for (int i = 0; i < 8; ++i) {
            many << once;
        }
        summary->setFullText(many.join(QLatin1Char(' ')));
        waitMine(100);
        const QStringList lines = summary->shownLines();
        EXPECT_EQ(lines.size(), 2) << summary->shownText().toStdString();
        // U+2026 is the single ellipsis character, not three dots. Together with the next check it
        // shows that the cut falls at the end of the second line, while the first line still
        // begins with the start of the text.
        EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << summary->shownText().toStdString();
        EXPECT_TRUE(lines.front().startsWith(once.left(3))) << summary->shownText().toStdString();
        EXPECT_TRUE(summary->isElided()) << language;
        // What the two lines cut off stays readable in the tooltip, which holds the full text.
        EXPECT_EQ(summary->toolTip(), summary->fullText());
        // Both lines shown whole: the header gives the label the height of two lines.
        EXPECT_GE(summary->height(), 2 * summary->fontMetrics().lineSpacing());
    }
    speakMine(QStringLiteral("zh"));
    // The lock switched on for a phone that can no longer authenticate: signing out is offered.
    OsScope phone(QStringLiteral("android"));
    // The switch is written straight into the preferences. Going through
    // LocalAuthUtil::setEnabled(true) would first need an authentication to succeed.
    SharedPreferenceUtils::set(LocalAuthUtil::switchKey(), 1);
    LookGrabs::everyLook(QStringLiteral("mine"), QStringLiteral("privacy_lock"), [&](Look& look) {
        speakMine(LocaleMessages::currentCode());
        // LocalAuthUtil keeps the device's answer between calls, so it is reset before each page;
        // otherwise a later look would start from what an earlier one had left.
        LocalAuthUtil::resetForTests();
        PrivacyScreenLockedPage lock(registryContext().shell);
        lock.resize(420, 860);
        lock.show();
        waitMine(100);
        look.grab(&lock);
        look.showsTexts({S::current()->privacyLockedSignOut()});
        look.nothingClipped();
    });
    speakMine(QStringLiteral("zh"));
    LookGrabs::tearDown();
}
