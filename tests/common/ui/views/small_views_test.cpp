/*
 * Exercises the small building blocks of the kit's pages: widget wrappers, empty views, the app
 * bar, a pair of chips bound to one value and a text that waits for its task. The tests build real
 * widgets, size and show them where clicks or geometry matter, and read the result back through
 * accessors. Callbacks count into locals, so a counter is declared before the widget that calls
 * it. Texts depend on the current language, so a language scope must stand before such a view is
 * made. Asynchronous results are read after the event queue has been flushed.
 */
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/style/kit_icons.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/async_widget.h"
#include "common/ui/views/button_radio.h"
#include "common/ui/views/common_widget.h"
#include "common/ui/views/empty_view.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/router/page_route.h"
#include "tests/support/language_scope.h"
#include "tests/support/started_task.h"

#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(KitGlyphs, EveryGlyphTheKitDrawsIsInTheIconFont) {
// The glyph list applies this macro to its names, so a glyph added to the list is checked without
// touching the test; #name puts the glyph's name into the failure message.
#define QB_KIT_GLYPH_CHECK(name) EXPECT_FALSE(KitIcons::text(KitGlyph::name).isEmpty()) << #name;
    QB_KIT_GLYPHS(QB_KIT_GLYPH_CHECK)
#undef QB_KIT_GLYPH_CHECK
}

TEST(Wrappers, GiveTheirInputBackWhenTheyHaveNothingToAdd) {
    auto icon = std::make_unique<QLabel>(QStringLiteral("icon"));
    // The same pointer back means that no wrapper was made and the label still belongs to the
    // unique_ptr. With the flag off, a null text and an empty one both mean no badge.
    EXPECT_EQ(wrapBadge(icon.get(), false, QString()), icon.get());
    EXPECT_EQ(wrapBadge(icon.get(), false, QStringLiteral("")), icon.get());
    EXPECT_EQ(wrapInkWell(icon.get(), nullptr), icon.get());
    EXPECT_EQ(wrapGestureDetector(icon.get(), nullptr), icon.get());
    EXPECT_EQ(wrapWidgetRedDot(icon.get(), false), icon.get());
    EXPECT_EQ(wrapSingleChildScrollView(icon.get(), false), icon.get());
    EXPECT_EQ(wrapClipRRect(nullptr), nullptr);

    auto* dot = qobject_cast<BadgeHolder*>(wrapBadge(new QLabel(QStringLiteral("i")), true));
    ASSERT_NE(dot, nullptr);
    // isNull is stricter than isEmpty, which an empty but non-null text would pass too.
    EXPECT_TRUE(dot->text().isNull());
    std::unique_ptr<QWidget> dotOwner(dot);
    dot->resize(60, 40);
    dot->show();
    // A dot: as wide as high, twice the inner margin; sitting 8 up and 10 out from the corner.
    EXPECT_EQ(dot->badgeRect().width(), 8);
    // QRect::right() is the last pixel inside, one less than the edge, so both sides add 1: the
    // badge ends kOut pixels beyond the child.
    EXPECT_EQ(dot->badgeRect().right() + 1, dot->child()->geometry().right() + 1 + BadgeHolder::kOut);

    int taps = 0;
    std::unique_ptr<QWidget> ink(wrapInkWell(new QLabel(QStringLiteral("tap")), [&] { ++taps; }));
    auto* area = qobject_cast<TapArea*>(ink.get());
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->hasFeedback());
    // A click without a position lands in the widget's centre, so the area gets its size first.
    ink->resize(50, 20);
    ink->show();
    QTest::mouseClick(ink.get(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // Both wrappers yield a TapArea; this one gives no feedback.
    std::unique_ptr<QWidget> plain(wrapGestureDetector(new QLabel, [] {}));
    EXPECT_FALSE(qobject_cast<TapArea*>(plain.get())->hasFeedback());

    QListWidget list;
    // The list itself comes back: the wrapper changes its scroll bar policy in place.
    EXPECT_EQ(wrapAlwayScrollbar(&list), &list);
    EXPECT_EQ(list.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(EmptyViewFactories, TextsPicturesAndTheReloadButton) {
    struct Case {
        const char* language;
        // A factory and not a finished view: the loop calls it after switching to the row's
        // language, which a view built with the table would miss.
        std::function<EmptyView*()> make;
        QString text;
        bool image;
        QSize imageSize;
        bool reload;
    };
    // The image size is checked for rows without a picture too; they still report 160 x 164. The
    // third row shows a given text replacing the language's default.
    const Case cases[] = {
        {"zh", [] { return EmptyView::empty(); }, QStringLiteral("暂无内容"), true, {160, 164}, false},
        {"en", [] { return EmptyView::empty(false); }, QStringLiteral("empty view"), false, {160, 164}, false},
        {"zh", [] { return EmptyView::empty(true, QStringLiteral("没有账单")); }, QStringLiteral("没有账单"), true, {160, 164}, false},
        {"zh", [] { return EmptyView::emptySmall(); }, QStringLiteral("暂无内容"), true, {145, 124}, false},
        {"en", [] { return EmptyView::emptyText(); }, QStringLiteral("empty view"), false, {160, 164}, false},
        {"zh", [] { return EmptyView::loading(); }, QStringLiteral("努力加载中..."), false, {160, 164}, false},
        {"en", [] { return EmptyView::loading(); }, QStringLiteral("loading..."), false, {160, 164}, false},
        {"en", [] { return EmptyView::network([] {}); }, QStringLiteral("Network error. Please try later."), true, {160, 164}, true},
    };
    for (const Case& c : cases) {
        // Declared before the view, so the language is set when make() runs and lasts until the
        // view is destroyed.
        LanguageScope language(QString::fromLatin1(c.language));
        std::unique_ptr<EmptyView> view(c.make());
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(view->text(), c.text);
        EXPECT_EQ(view->showsImage(), c.image);
        EXPECT_EQ(view->imageSize(), c.imageSize);
        EXPECT_EQ(view->hasReload(), c.reload);
        if (c.reload) {
            // "重新加载" in both languages.
            EXPECT_EQ(view->reloadButton()->text(), QStringLiteral("重新加载"));
            EXPECT_EQ(view->reloadButton()->size(), QSize(160, 40));
        }
        // 20 pixels clear above and below, also without a picture.
        EXPECT_EQ(view->layout()->contentsMargins().top(), 20);
        EXPECT_EQ(view->layout()->contentsMargins().bottom(), 20);
    }
    int reloads = 0;
    std::unique_ptr<EmptyView> network(EmptyView::network([&] { ++reloads; }, false));
    network->resize(300, 200);
    network->show();
    QTest::mouseClick(network->reloadButton(), Qt::LeftButton);
    EXPECT_EQ(reloads, 1);
}

// Given more room than it needs (a statistics list's page), the view keeps its column together and
// centred: the picture, 10 px, the text.
TEST(EmptyViewFactories, ATallViewKeepsPictureGapAndTextTogether) {
    LanguageScope language(QStringLiteral("zh"));
    std::unique_ptr<EmptyView> view(EmptyView::empty());
    view->resize(400, 800);
    view->show();
    QCoreApplication::processEvents();
    const QWidget* picture = nullptr;
    // The picture is recognised by its size alone; if several children matched, the last one would
    // win.
    for (const QWidget* child : view->findChildren<QWidget*>()) {
        picture = child->size() == view->imageSize() ? child : picture;
    }
    ASSERT_NE(picture, nullptr);
    const auto* text = view->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    const QFontMetrics metrics(text->font());
    // The text's own line right under the gap: the label takes no spare height either.
    EXPECT_EQ(text->geometry().top() - picture->geometry().bottom() - 1, 10);
    // A label stretched into the spare height would be far taller than its single line; two line
    // heights are the limit.
    EXPECT_LT(text->height(), 2 * metrics.height());
    const int above = picture->geometry().top();
    // QRect::bottom() is top + height - 1, hence the extra 1: a text whose last row is 489 in a
    // view 800 high leaves 310 rows below.
    const int below = view->height() - text->geometry().bottom() - 1;
    EXPECT_NEAR(above, below, 1);
}

TEST(AppBar, LeadingRulesAndACentredTitle) {
    auto* given = new QLabel(QStringLiteral("L"));
    // showLeading = false outranks a leading widget that was passed in.
    AppBarNormal hidden(QStringLiteral("标题"), {.leading = given, .showLeading = false});
    EXPECT_EQ(hidden.leadingView(), nullptr);

    int backs = 0;
    // No leading widget is given here, so the bar supplies its own, and a click on it runs
    // onPressed.
    AppBarNormal bar(QStringLiteral("账本设置"), {.actions = {new QLabel(QStringLiteral("act"))}, .onPressed = [&] { ++backs; }});
    bar.resize(400, AppBarNormal::kHeight);
    bar.show();
    EXPECT_EQ(bar.height(), 56);
    // 200 is the middle of the 400 pixel bar: the title is centred on the bar itself, not on the
    // room left between the leading view and the action.
    EXPECT_NEAR(bar.titleView()->geometry().center().x(), 200, 1);
    QTest::mouseClick(bar.leadingView(), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(bar.titleView()->property("textStyle").toString(), QStringLiteral("f_17_black80"));
}

TEST(ButtonRadioPair, TwoChipsOnOneValueMakeAChoice) {
    Rx<bool> agree(true);
    int taps = 0;
    ButtonRadio yes(agree, QStringLiteral("同意"), [&] { agree.set(true); ++taps; });
    // The last argument turns the meaning round: this chip is active while the value is false, the
    // other while it is true.
    ButtonRadio no(agree, QStringLiteral("拒绝"), [&] { agree.set(false); ++taps; }, true);
    EXPECT_TRUE(yes.isActive());
    EXPECT_FALSE(no.isActive());
    no.show();
    QTest::mouseClick(&no, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // This chip was not clicked; it goes inactive because it follows the shared value.
    EXPECT_FALSE(yes.isActive());
    EXPECT_TRUE(no.isActive());
    EXPECT_EQ(yes.size(), QSize(46, 24));
}

// A value that arrives when the test completes the gate.
QCoro::Task<QVariant> later(RouteResult gate) {
    // The gate is taken by value, so the coroutine keeps its own copy while suspended; completing
    // the test's copy ends the wait.
    co_return co_await gate;
}

QCoro::Task<QVariant> failing() {
    // The co_return below is not reached, but it makes this function a coroutine: the exception is
    // kept in the task instead of flying out of the call.
    throw std::runtime_error("no value");
    co_return QVariant();
}

TEST(AsyncTextView, SpinnerWhilePendingThenTheTextOrTheFailure) {
    LanguageScope language(QStringLiteral("zh"));
    RouteResult gate;
    AsyncText text(later(gate), TextStyleName::f_14_black80);
    EXPECT_EQ(text.state(), AsyncWidgetState::init);
    // The pending content and the ring beside it.
    EXPECT_EQ(text.findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(text.layout()->count(), 4);
    gate.complete(QStringLiteral("¥ 12.50"));
    flushEvents();
    EXPECT_EQ(text.state(), AsyncWidgetState::success);
    EXPECT_EQ(qobject_cast<QLabel*>(text.content())->text(), QStringLiteral("¥ 12.50"));

    AsyncText broken(failing(), TextStyleName::f_14_black80);
    flushEvents();
    EXPECT_EQ(broken.state(), AsyncWidgetState::failed);
    // The exception's own text is not shown; the view puts the language's general failure text in
    // its place.
    EXPECT_EQ(qobject_cast<QLabel*>(broken.content())->text(), QStringLiteral("加载失败"));
}

}  // namespace
