// The family dialogs (pending invitations, member type) acted on as a user would.

#include "app/page/dialogs/family_member_type_sheet.h"
#include "app/page/dialogs/invitation_dialog.h"
#include "app/generated/l10n.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/app/core/controller/acting_dialogs.h"
#include "tests/support/language_scope.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/button_radio.h"
#include "tests/support/look_grabs.h"
#include "tests/support/task_runner.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Only the id, the inviter and the message vary. The id is what the tests later match answers by.
FamilyResponseMemberInvitingMessage dialogsInvitation(qint64 id, const QString& master, const QString& message) {
    return FamilyResponseMemberInvitingMessage([&](FamilyResponseMemberInvitingMessageBuilder& b) {
        b.inviteId() = id;
        b.masterName() = master;
        b.title() = QStringLiteral("邀请您加入账本「我们家」");
        b.message() = message;
    });
}

// Ids 31 and 32 come back in this order as the keys of the InvitationAnswers the tests compare.
// The second inviter name is overlong on purpose, so the picture test below, which allows nothing
// clipped, also covers a name that has to wrap or shorten.
QList<FamilyResponseMemberInvitingMessage> twoInvitations() {
    return {dialogsInvitation(31, QStringLiteral("Bob"), QStringLiteral("一起记账吧")),
            dialogsInvitation(32, QStringLiteral("A very long inviter name that does not fit in one line at all"),
                              QStringLiteral("Road trip: fuel, hotels and the tolls on the way"))};
}

// The n-th widget of that object name below `root`, in creation order.
template <typename W = QWidget>
W* dialogsChild(QWidget* root, const char* name, int n = 0) {
    // The search goes through the whole subtree, so with one radio per invitation, n is also the
    // invitation's index. An n past the end gives null, which dialogsClick reports as a test
    // failure.
    const QList<W*> found = root->findChildren<W*>(QString::fromLatin1(name));
    return n < found.size() ? found.at(n) : nullptr;
}

// The ASSERT needs a void function and leaves only this one: after a null widget the calling hand
// goes on with its next step, though the test is already failed.
void dialogsClick(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Loads the texts by language code alone. This is separate from LanguageScope, so a test that
// changes the catalogue has to load it again.
void dialogsLoad(const QString& code) {
    S::load(CatalogueLocale{code, std::nullopt, std::nullopt});
}

// Each dialog opened in a test is passed to `_dialogs.hand`, which plays the user, while
// `_dialogs` records the content names and the question texts. The hand must therefore be set
// before the show() task runs.
class FamilyDialogsTest : public ::testing::Test {
protected:
    // Runs after the members are constructed, so the catalogue is loaded with the language scope
    // already in place.
    void SetUp() override { dialogsLoad(QStringLiteral("zh")); }
    LanguageScope _language{QStringLiteral("zh")};
    ActingDialogs _dialogs;
};

TEST_F(FamilyDialogsTest, InvitationDialogAnswersEachInvitationInTheOrderReceived) {
    _dialogs.hand = [](QWidget* content) {
        // Both start as agreed; the second is refused by its radio button.
        auto* dialog = qobject_cast<InvitationDialog*>(content);
        ASSERT_NE(dialog, nullptr);
        // Checked before any click: confirming an untouched dialog would accept both invitations.
        EXPECT_EQ(dialog->answers(), (InvitationAnswers{{31, true}, {32, true}}));
        // Index 1 is the second block's refuse button, so only id 32 turns to false and 31 keeps
        // its initial true.
        dialogsClick(dialogsChild(content, "invitationRefuse", 1));
        dialogsClick(dialogsChild(content, "invitationConfirm"));
    };
    const auto answers = runTask(InvitationDialog::show(twoInvitations()));
    ASSERT_TRUE(answers.has_value());
    EXPECT_EQ(*answers, (InvitationAnswers{{31, true}, {32, false}}));
    // A single recorded name shows that confirming opened no second dialog.
    EXPECT_EQ(_dialogs.contentNames, QStringList{QStringLiteral("InvitationDialog")});
}

TEST_F(FamilyDialogsTest, InvitationDialogShowsTitleSeparatorsAndChoices) {
    _dialogs.hand = [](QWidget* content) {
        EXPECT_EQ(dialogsChild<QLabel>(content, "invitationTitle")->text(), QStringLiteral("待处理的帐本加入邀请"));
        // A line on top of every block but the first.
        EXPECT_EQ(content->findChildren<QWidget*>(QStringLiteral("invitationBlock")).size(), 2);
        // Two blocks give one separator; a line above the first block as well would make it 2.
        EXPECT_EQ(content->findChildren<QWidget*>(QStringLiteral("invitationSeparator")).size(), 1);
        EXPECT_GE(dialogsChild(content, "invitationMessage")->minimumHeight(), 70);
        EXPECT_EQ(dialogsChild(content, "invitationAgree")->accessibleName(), QStringLiteral("同意"));
        // The kit's two-way chips on one answer: agree active, refuse not.
        auto* agree = qobject_cast<ButtonRadio*>(dialogsChild(content, "invitationAgree", 0));
        auto* refuse = qobject_cast<ButtonRadio*>(dialogsChild(content, "invitationRefuse", 0));
        ASSERT_NE(agree, nullptr);
        ASSERT_NE(refuse, nullptr);
        EXPECT_TRUE(agree->isActive());
        EXPECT_FALSE(refuse->isActive());
        EXPECT_EQ(dialogsChild(content, "invitationRefuse")->accessibleName(), QStringLiteral("拒绝"));
        // A refusal can be taken back before confirming.
        dialogsClick(refuse);
        // The two chips exclude each other: one click has to switch both, without the test
        // touching the other chip.
        EXPECT_TRUE(refuse->isActive());
        EXPECT_FALSE(agree->isActive());
        dialogsClick(agree);
        dialogsClick(dialogsChild(content, "invitationConfirm"));
    };
    const auto answers = runTask(InvitationDialog::show(twoInvitations()));
    ASSERT_TRUE(answers.has_value());
    // Refusing and agreeing again must leave no trace, so the result equals that of an untouched
    // dialog.
    EXPECT_EQ(*answers, (InvitationAnswers{{31, true}, {32, true}}));
}

TEST_F(FamilyDialogsTest, ClosingTheInvitationDialogAsksFirstAndSkipsOnlyWhenConfirmed) {
    for (const bool confirmSkip : {true, false}) {
        SCOPED_TRACE(confirmSkip);
        // Both rounds share one fixture. Without the clear, the second round would still hold the
        // first round's question and the one-entry comparison below would fail.
        _dialogs.customTexts.clear();
        // Sets the reply to the question that the close button raises: true skips the invitations,
        // false returns to the dialog.
        _dialogs.confirmCustom = confirmSkip;
        _dialogs.hand = [](QWidget* content) { dialogsClick(dialogsChild(content, "invitationClose")); };
        const auto answers = runTask(InvitationDialog::show(twoInvitations()));
        // Skipped, or left open (the test's hand then lets it go with nothing): no answers either way.
        EXPECT_FALSE(answers.has_value());
        EXPECT_EQ(_dialogs.customTexts, QStringList{QStringLiteral("是否确定暂不处理邀请信息？")});
    }
}

TEST_F(FamilyDialogsTest, MemberTypeSheetTicksTheCurrentTypeAndAnswersTheTappedOne) {
    _dialogs.hand = [](QWidget* content) {
        // The object name carries the state, so finding exactly one such mark proves that a single
        // type is ticked.
        const QList<QWidget*> ticked = content->findChildren<QWidget*>(QStringLiteral("memberTypeTicked"));
        ASSERT_EQ(ticked.size(), 1);
        // Family comes first and is the current type.
        EXPECT_TRUE(dialogsChild(content, "memberTypeRow_family")->isAncestorOf(ticked.front()));
        EXPECT_EQ(dialogsChild(content, "memberTypeRow_friend")->accessibleName(), QStringLiteral("朋友"));
        // Check boxes, not circles: each mark (ticked or not) has ink just inside the corner of its
        // ink's bounding box, where a circle has none.
        for (const char* name : {"memberTypeTicked", "memberTypeUnticked"}) {
            const QLabel* box = dialogsChild<QLabel>(content, name);
            ASSERT_NE(box, nullptr) << name;
            const QImage icon = box->pixmap().toImage();
            ASSERT_FALSE(icon.isNull()) << name;
            // Ink: at least half the mark's strongest alpha (the unticked grey is translucent).
            int strongest = 0;
            for (int y = 0; y < icon.height(); ++y) {
                for (int x = 0; x < icon.width(); ++x) {
                    strongest = std::max(strongest, icon.pixelColor(x, y).alpha());
                }
            }
            const int half = strongest / 2;
            QRect ink;
            for (int y = 0; y < icon.height(); ++y) {
                for (int x = 0; x < icon.width(); ++x) {
                    if (icon.pixelColor(x, y).alpha() > half) {
                        // Uniting with an empty QRect gives the other rectangle, so the first ink
                        // pixel starts the box and later ones only widen it.
                        ink |= QRect(x, y, 1, 1);
                    }
                }
            }
            ASSERT_FALSE(ink.isEmpty()) << name;
            // One logical pixel in device pixels: 2 at a ratio of 2. The cast cuts 1.5 down to 1,
            // and qMax keeps the step from becoming 0.
            const int in = qMax(1, int(icon.devicePixelRatio()));
            EXPECT_GT(icon.pixelColor(ink.topLeft() + QPoint(in, in)).alpha(), half) << name;
            // QRect::bottomRight() is the last pixel inside the rectangle, so stepping back by the
            // same amount mirrors the top-left probe with no extra correction.
            EXPECT_GT(icon.pixelColor(ink.bottomRight() - QPoint(in, in)).alpha(), half) << name;
        }
        // The tap alone has to finish the sheet; no confirm button is pressed before the answer is
        // checked.
        dialogsClick(dialogsChild(content, "memberTypeRow_friend"));
    };
    EXPECT_EQ(runTask(FamilyMemberTypeSheet::show(FamilyMemberType::family)),
              FamilyMemberType::friend_);
    EXPECT_EQ(_dialogs.contentNames, QStringList{QStringLiteral("FamilyMemberTypeDialog")});
}

TEST_F(FamilyDialogsTest, MemberTypeSheetDismissedKeepsTheGivenType) {
    // With no hand to act, the sheet ends without a choice, and show() has to fall back to the
    // type it was given.
    _dialogs.hand = nullptr;
    EXPECT_EQ(runTask(FamilyMemberTypeSheet::show(FamilyMemberType::friend_)),
              FamilyMemberType::friend_);
    // A virtual member keeps its type too, although the sheet does not offer it.
    EXPECT_EQ(runTask(FamilyMemberTypeSheet::show(FamilyMemberType::virtual_)),
              FamilyMemberType::virtual_);
}

// ---- pictures ----

class FamilyDialogsLookTest : public ::testing::Test {
protected:
    // Static, so the picture setup and teardown run once around the whole suite and not around
    // each test.
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }
    ScopedService<AssetsRoot> _assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
};

TEST_F(FamilyDialogsLookTest, InvitationDialogAndMemberTypeSheet) {
    // The content over a dimmed backdrop; `texts` must show on it, whole.
    auto grab = [](Look& look, const std::function<QWidget*()>& make, QSize size, const QStringList& texts) {
        // Must come before make(), so that the content is built with the texts of the language now
        // current.
        dialogsLoad(LocaleMessages::currentCode());
        QWidget backdrop;
        backdrop.setObjectName(QStringLiteral("backdrop"));
        backdrop.setAutoFillBackground(true);
        QPalette palette = backdrop.palette();
        palette.setColor(QPalette::Window, QColor(0, 0, 0, 110).rgb());
        backdrop.setPalette(palette);
        // Leaves a 30 pixel margin on every side: content of 330 x 520 gets a backdrop of 390 x
        // 580.
        backdrop.resize(size.width() + 60, size.height() + 60);
        QWidget* content = make();
        // The backdrop now owns the content and deletes it when this lambda ends. Parenting before
        // show() also lets the backdrop's show() bring up the content with it.
        content->setParent(&backdrop);
        content->setGeometry(30, 30, size.width(), size.height());
        backdrop.show();
        // Lets pending layout and paint events run, so the grab sees the finished arrangement.
        QApplication::processEvents();
        look.grab(&backdrop);
        look.showsTexts(texts);
        look.hasBackground(content, KitStyle::color(PaletteColor::c_white));
        look.nothingClipped();
    };
    LookGrabs::everyLook(QStringLiteral("family_dialogs"), QStringLiteral("invitation_dialog"), [&](Look& look) {
        // Built directly and not through show(), so no task waits for an answer and a default
        // DialogCloser is enough.
        grab(look, [] { return new InvitationDialog(twoInvitations(), DialogCloser()); }, QSize(330, 520),
             {QStringLiteral("待处理的帐本加入邀请")});
    });
    LookGrabs::everyLook(QStringLiteral("family_dialogs"), QStringLiteral("member_type_sheet"), [&](Look& look) {
        grab(look, [] { return new FamilyMemberTypeSheet(FamilyMemberType::family, DialogCloser()); }, QSize(360, 100),
             {S::current()->family_member_type_family(), S::current()->family_member_type_friend()});
    });
    // The grabs leave the catalogue in whichever language they loaded last; this puts Chinese back
    // for later tests.
    dialogsLoad(QStringLiteral("zh"));
}

}  // namespace
