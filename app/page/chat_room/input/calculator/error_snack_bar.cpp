#include "app/page/chat_room/input/calculator/error_snack_bar.h"

#include "common/ui/style/fitted_text.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/runtime/clock.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace {

constexpr int kSnackHeight = 48;
constexpr int kSnackTextSize = 14;

// The same in both languages.
const QString& snackText() {
    static const QString text = QStringLiteral("Non Supported value");
    return text;
}

// The bar on screen, if any: process-wide, so a second keypad does not stack another.
QPointer<QLabel>& currentSnack() {
    static QPointer<QLabel> snack;
    return snack;
}

// Keeps the bar along the bottom of its window as the window resizes.
class SnackPlacer : public QObject {
public:
    explicit SnackPlacer(QLabel* snack) : QObject(snack), _snack(snack) { place(); }

    void place() {
        QWidget* window = _snack->parentWidget();
        _snack->setGeometry(0, window->height() - kSnackHeight, window->width(), kSnackHeight);
        // One line: the text shrinks to fit the width.
        QFont font = _snack->font();
        font.setPixelSize(kSnackTextSize);
        _snack->setFont(FittedText::fittedFont(font, snackText(), window->width() - 32, 7));
        _snack->raise();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            place();
        }
        return false;
    }

private:
    QLabel* _snack;
};

}  // namespace

void ErrorSnackBar::showSnackBar(QWidget* context) {
    if (isShowing() || context == nullptr) {
        return;
    }
    QWidget* window = context->window();
    auto* snack = new QLabel(snackText(), window);
    snack->setObjectName(QStringLiteral("calculatorErrorSnack"));
    snack->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    snack->setContentsMargins(16, 0, 16, 0);
    WidgetStyle::setLook(snack, {.text = QColor(Qt::white), .background = QColor::fromRgb(0x323232)});
    auto* placer = new SnackPlacer(snack);
    window->installEventFilter(placer);
    snack->show();
    currentSnack() = snack;
    // Closed after its time, or gone with its window; the next one may show from then on.
    Clock::singleShot(kShowMs, snack, [snack] {
        currentSnack().clear();
        snack->hide();
        snack->deleteLater();
    });
}

bool ErrorSnackBar::isShowing() {
    return !currentSnack().isNull();
}
