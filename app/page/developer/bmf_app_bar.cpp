/*
 * Draws a dark title bar of fixed height with an optional back button. BMFAppBar paints its own
 * background, lays the button and title out in one line and puts a BMFAppBarBottom strip below
 * them. Of the 56 pixels the strip takes 1, which leaves 55 for the line. The button is created
 * only when asked for, so backButton() must be tested for null before use.
 */
#include "app/page/developer/bmf_app_bar.h"

#include "common/ui/icons/material_icons.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/widget_style/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTitlePixelSize = 20;
constexpr int kBackIconSize = 24;
constexpr int kTitleGap = 16;

}  // namespace

BMFAppBarBottom::BMFAppBarBottom(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BMFAppBarBottom::sizeHint() const {
    return {360, kHeight};
}

void BMFAppBarBottom::paintEvent(QPaintEvent*) {
    // A white line of height 0: nothing to draw, the pixel keeps the bar's colour.
}

BMFAppBar::BMFAppBar(const QString& title, bool showBack, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bmfAppBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* line = new QHBoxLayout;
    // With the button the margin shrinks to 4, because the 24 wide icon sits centred in a 48 wide
    // button: 4 + 12 puts the arrow at 16, where the title starts when there is no button.
    line->setContentsMargins(showBack ? 4 : kTitleGap, 0, kTitleGap, 0);
    line->setSpacing(kTitleGap);
    if (showBack) {
        _back = new QToolButton;
        _back->setObjectName(QStringLiteral("backButton"));
        _back->setAutoRaise(true);
        _back->setCursor(Qt::PointingHandCursor);
        _back->setFixedSize(48, 48);
        _back->setIcon(QIcon(MaterialIcons::pixmap(QStringLiteral("arrow_back"), kBackIconSize, Qt::white,
                                                   devicePixelRatioF())));
        _back->setIconSize(QSize(kBackIconSize, kBackIconSize));
        WidgetStyle::setLook(_back, {.background = QColor(Qt::transparent), .borderless = true});
        // An empty onBack falls back to the default action, so the click handler has a function to
        // call in both cases. The handler keeps its own copy, as this local ends with the
        // constructor.
        const std::function<void()> back = onBack ? std::move(onBack) : std::function<void()>(&AppBarNormal::defaultBack);
        connect(_back, &QToolButton::clicked, this, [back] { back(); });
        line->addWidget(_back);
    }
    _title = new QLabel(title);
    _title->setObjectName(QStringLiteral("bmfAppBarTitle"));
    QFont font = _title->font();
    font.setPixelSize(kTitlePixelSize);
    font.setBold(true);
    _title->setFont(font);
    QPalette palette = _title->palette();
    // QLabel draws plain text in the WindowText role, so this is the entry that turns the title
    // white.
    palette.setColor(QPalette::WindowText, Qt::white);
    _title->setPalette(palette);
    line->addWidget(_title, 1);
    column->addLayout(line, 1);
    column->addWidget(new BMFAppBarBottom);
}

QSize BMFAppBar::sizeHint() const {
    return {360, kHeight};
}

void BMFAppBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kBackground));
}
