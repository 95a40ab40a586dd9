// Pages slide in from the right and back out to the right, drawn above a stack that has already
// changed; overlays show at once, and a slide can be ended at once.

#include "common/ui/router/page_stack.h"
#include "tests/support/started_task.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QWidget* colouredPage(const QColor& colour) {
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, colour);
    page->setPalette(palette);
    return page;
}

PageRoute* pageRoute(const QString& name, const QColor& colour, RouteKind kind = RouteKind::page) {
    return new PageRoute(kind, name, {}, [colour] { return colouredPage(colour); }, false);
}

class PageSlideTest : public ::testing::Test {
protected:
    PageSlideTest() {
        // Tests swap pages at once unless they ask for slides.
        EXPECT_EQ(PageStack::transitionDuration(), 0);
        PageStack::setTransitionDuration(PageStack::kTransitionMs);
        window.resize(400, 600);
        stack = new PageStack(&window);
        stack->resize(400, 600);
        stack->push(pageRoute(QStringLiteral("/home"), Qt::red));
        window.show();
        flushEvents();
    }
    ~PageSlideTest() override { PageStack::setTransitionDuration(0); }

    QColor at(int x, int y) {
        return window.grab().toImage().pixelColor(x, y);
    }
    // Waits until the slide has run its course.
    bool slideEnds() {
        return QTest::qWaitFor([this] { return !stack->isTransitioning(); }, 5000);
    }

    QWidget window;
    PageStack* stack = nullptr;
};

// Slides in the tests that look at a picture half-way are slow, so a busy machine still finds them there.
constexpr int kSlowSlideMs = 2000;

TEST_F(PageSlideTest, APushedPageComesInFromTheRightOverThePageInPlace) {
    PageStack::setTransitionDuration(kSlowSlideMs);
    stack->push(pageRoute(QStringLiteral("/next"), Qt::blue));
    // The stack has changed at once: the new page in place, the one below hidden.
    QWidget* next = stack->top()->widget();
    EXPECT_TRUE(next->isVisible());
    EXPECT_EQ(next->geometry(), stack->rect());
    EXPECT_FALSE(stack->routes().front()->widget()->isVisible());
    ASSERT_TRUE(stack->isTransitioning());
    // Half-way the picture still shows the old page at the left; the new one has come in at the right.
    QTest::qWait(kSlowSlideMs / 4);
    EXPECT_GT(at(5, 300).red(), 100) << "the old page, dimmed, stays at the left edge";
    EXPECT_EQ(at(395, 300), QColor(Qt::blue)) << "the new page shows first at the right edge";
    ASSERT_TRUE(slideEnds());
    EXPECT_EQ(at(5, 300), QColor(Qt::blue));
    EXPECT_EQ(at(395, 300), QColor(Qt::blue));
}

TEST_F(PageSlideTest, APoppedPageLeavesToTheRightAndOverlaysShowAtOnce) {
    PageStack::setTransitionDuration(0);
    stack->push(pageRoute(QStringLiteral("/next"), Qt::blue));
    EXPECT_FALSE(stack->isTransitioning());
    EXPECT_EQ(at(5, 300), QColor(Qt::blue));
    PageStack::setTransitionDuration(kSlowSlideMs);

    // A dialog comes and goes without a slide.
    stack->push(new PageRoute(RouteKind::dialog, QStringLiteral("dialog"), {}, [] { return colouredPage(Qt::green); }, false));
    EXPECT_FALSE(stack->isTransitioning());
    stack->pop();
    EXPECT_FALSE(stack->isTransitioning());

    ASSERT_TRUE(stack->pop());
    EXPECT_TRUE(stack->routes().front()->widget()->isVisible());
    ASSERT_TRUE(stack->isTransitioning());
    QTest::qWait(kSlowSlideMs / 2);
    // The leaving page still covers the right of the window; the page below shows at the left.
    EXPECT_EQ(at(395, 300), QColor(Qt::blue));
    EXPECT_GT(at(5, 300).red(), 100);
    ASSERT_TRUE(slideEnds());
    EXPECT_EQ(at(395, 300), QColor(Qt::red));
}

TEST_F(PageSlideTest, ASlideEndsAtOnceWhenAskedOrWhenTheWindowChangesSize) {
    stack->push(pageRoute(QStringLiteral("/next"), Qt::blue));
    ASSERT_TRUE(stack->isTransitioning());
    stack->finishTransition();
    EXPECT_FALSE(stack->isTransitioning());
    EXPECT_EQ(at(5, 300), QColor(Qt::blue));

    stack->push(pageRoute(QStringLiteral("/third"), Qt::green));
    ASSERT_TRUE(stack->isTransitioning());
    stack->resize(420, 620);
    EXPECT_FALSE(stack->isTransitioning());
    // A push while a slide runs starts its own from the picture of now.
    stack->popUntilFirst();
    ASSERT_TRUE(stack->isTransitioning());
    stack->push(pageRoute(QStringLiteral("/again"), Qt::blue));
    ASSERT_TRUE(slideEnds());
    EXPECT_EQ(at(5, 300), QColor(Qt::blue));
    EXPECT_EQ(stack->routes().size(), 2);
}

}  // namespace
