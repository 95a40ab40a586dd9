/*
 * Builds a self-contained page for a failed start: a title, a message, the log file's path and a
 * button that closes the window, stacked in one column. Two small widgets paint the path box and
 * the button themselves, and the text looks are put together here from fixed colours, so the theme
 * is not consulted for them. The constructor does all the work; afterwards only the button reacts.
 */
#include "app/core/init/startup_error_view.h"

#include "app/core/theme/app_text_style.h"
#include "app/generated/l10n.h"
#include "common/utils/theme/text_styles.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fixed colours: the theme may not exist when start-up fails.
constexpr QRgb kStartupErrorBackground = 0xFFF6F7F9;
constexpr QRgb kStartupErrorTitle = 0xFF202020;
constexpr QRgb kStartupErrorText = 0xFF5A5A5A;
constexpr QRgb kStartupErrorPathText = 0xFF061C00;
constexpr QRgb kStartupErrorPathFill = 0xFFFFFFFF;
constexpr QRgb kStartupErrorPathBorder = 0xFFD8D8D8;
constexpr QRgb kStartupErrorQuitFill = 0xFF1BD689;
constexpr QRgb kStartupErrorQuitText = 0xFFFFFFFF;

// A text look in one of the fixed colours, in the family of the application's texts (Chinese
// included): the theme may not be there yet.
AppTextStyle startupErrorTextStyle(QRgb colour, double pixelSize, QFont::Weight weight = QFont::Normal) {
    AppTextStyle style;
    // The constants are 0xAARRGGBB, and fromRgba() keeps the alpha byte; FF makes them opaque.
    style.color = QColor::fromRgba(colour);
    style.fontSize = pixelSize;
    style.fontWeight = weight;
    style.fontFamily = TextStyles::fontFamily();
    return style;
}

// The log file's path in a white box with a thin grey border and rounded corners.
class StartupErrorPathBox : public QLabel {
public:
    static constexpr int kBorder = 1;
    static constexpr qreal kRadius = 6;

    StartupErrorPathBox(const QString& text, QWidget* parent) : QLabel(text, parent) {
        // Border and padding (8 above and below, 12 at the sides) around the text.
        setContentsMargins(kBorder + 12, kBorder + 8, kBorder + 12, kBorder + 8);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The inner scope ends this painter before QLabel opens its own on the same widget;
            // two active painters on one widget are not allowed.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor::fromRgba(kStartupErrorPathBorder), kBorder));
            painter.setBrush(QColor::fromRgba(kStartupErrorPathFill));
            const qreal half = kBorder / 2.0;
            // A pen is centred on its path, so the outline is moved in by half its width to stay
            // inside the widget. With a border of 1 the inset is 0.5 and the path radius 5.5,
            // which puts the outer edge at the full radius of 6.
            painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kRadius - half, kRadius - half);
        }
        QLabel::paintEvent(event);
    }
};

// A green pill with its label in the text colour, 36 high and 32 wider than its label on each side.
class StartupErrorQuitButton : public QPushButton {
public:
    static constexpr int kHeight = 36;
    static constexpr int kSidePadding = 32;

    StartupErrorQuitButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
        setFixedHeight(kHeight);
    }

    QSize sizeHint() const override {
        // A label 60 wide gives 60 + 2 * 32 = 124 by 36.
        return {fontMetrics().horizontalAdvance(text()) + 2 * kSidePadding, kHeight};
    }
    // The same size as the minimum keeps a layout from squeezing the pill into its label.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kStartupErrorQuitFill));
        // Half the height, 18, turns the short ends into half circles.
        const qreal radius = kHeight / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        // The label colour comes from the WindowText role, not from ButtonText as on a standard
        // push button, so a colour set only for ButtonText would not show.
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
};

}  // namespace

StartupErrorView::StartupErrorView(const QString& logFilePath, QWidget* parent)
    : QWidget(parent), _logFilePath(logFilePath) {
    setObjectName(QStringLiteral("startupError"));
    // Without this the palette's Window colour set below would not be painted for a child widget.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kStartupErrorBackground));
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(14);
    // The spare height is split 2 to 3 with the stretch at the end: of 500 spare pixels 200 go
    // above and 300 below, so the block sits a little above the middle.
    layout->addStretch(2);

    auto* title = new QLabel(S::current()->startupFailedTitle(), this);
    title->setObjectName(QStringLiteral("startupErrorTitle"));
    title->setAlignment(Qt::AlignCenter);
    startupErrorTextStyle(kStartupErrorTitle, 20, QFont::Bold).applyTo(title);
    layout->addWidget(title);

    auto* text = new QLabel(message(), this);
    text->setObjectName(QStringLiteral("startupErrorText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    startupErrorTextStyle(kStartupErrorText, 14).applyTo(text);
    layout->addWidget(text);

    auto* path = new StartupErrorPathBox(logFilePath, this);
    path->setObjectName(QStringLiteral("startupErrorPath"));
    path->setAlignment(Qt::AlignCenter);
    // Lets the user select the path and copy it.
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    startupErrorTextStyle(kStartupErrorPathText, 13).applyTo(path);
    // The alignment keeps the box at its own width instead of stretching it across the column.
    layout->addWidget(path, 0, Qt::AlignHCenter);

    auto* quit = new StartupErrorQuitButton(S::current()->startupFailedQuit(), this);
    quit->setObjectName(QStringLiteral("startupErrorQuit"));
    quit->setCursor(Qt::PointingHandCursor);
    startupErrorTextStyle(kStartupErrorQuitText, 15).applyTo(quit);
    connect(quit, &QPushButton::clicked, this, [this] {
        // window() is the top-level widget this page sits in, or the page itself when it stands
        // alone.
        if (QWidget* top = window()) {
            top->close();
        }
    });
    layout->addSpacing(10);
    layout->addWidget(quit, 0, Qt::AlignHCenter);
    layout->addStretch(3);
}

// Read anew in the current language on each call, while the label keeps the text it got at
// construction.
QString StartupErrorView::message() const {
    return S::current()->startupFailedMessage();
}
