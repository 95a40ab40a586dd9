/*
 * Checks typed looks by drawing them: each LookCase builds two equal widgets, gives one the
 * hand-written sheet and the other the WidgetLook, and requires identical pictures. A slider pair
 * is compared the same way. The second test checks that a look does not reach child widgets and
 * that only a changed look polishes the widget again. The fixture installs the light theme first,
 * so both sides of a comparison are drawn under the same application sheet.
 */
#include "common/ui/widget_style/widget_style.h"
#include "tests/common/utils/theme/theme_fixture.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <functional>

namespace {

// How a screen wrote a look by hand (the sheet) and the typed look that stands for it now.
struct LookCase {
    const char* name;
    // Called twice per case, so it must return a fresh widget each time. The widget has no parent
    // and belongs to the caller.
    std::function<QWidget*()> make;
    QString sheet;
    WidgetLook look;
    // Comes last and has a default, so a row that needs no pointer can leave it out.
    bool hovered = false;
};

QWidget* lookButton() {
    auto* button = new QPushButton(QStringLiteral("导出 Export"));
    return button;
}

QWidget* lookToolButton() {
    return new QToolButton;
}

QWidget* lookLabel() {
    return new QLabel(QStringLiteral("结余 Balance: ¥ 12.50"));
}

QWidget* lookField() {
    auto* field = new QLineEdit(QStringLiteral("USD"));
    // Turns off the line edit's own frame for both widgets of the pair, leaving the border to the
    // sheet or the look.
    field->setFrame(false);
    return field;
}

// The widget is never shown, so it is polished by hand to bring its style into force before the
// grab. Both pictures get the same size and format, because images that differ in either do not
// compare equal.
QImage lookPicture(QWidget* widget) {
    widget->resize(180, 44);
    widget->ensurePolished();
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

class WidgetLookTest : public ThemeTest {
protected:
    // The base fixture is set up before the theme is installed. The member keeps the theme alive
    // while the test body runs.
    void SetUp() override {
        ThemeTest::SetUp();
        theme = AppTheme::install(materialColors().front(), ThemeMode::light);
    }
    std::shared_ptr<AppTheme> theme;
};

// Counts the re-polishes of a widget.
class StyleChanges : public QObject {
public:
    int count = 0;
    // Qt sends StyleChange to a widget when its style or sheet is applied anew. Returning false
    // lets the event go on to the widget, so counting does not alter what it does.
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::StyleChange ? 1 : 0;
        return false;
    }
};

}  // namespace

// A typed look draws exactly what the hand-written sheet it replaced drew, under the application's
// own sheet: the statistics buttons, the chat input's labels, the picker's field, the tabs, a badge.
TEST_F(WidgetLookTest, DrawsWhatTheSheetItReplacedDrew) {
    const QColor ink(0x06, 0x1C, 0x00);
    const QColor line(0xC7, 0xC7, 0xC7);
    const QColor green(0x1B, 0xD6, 0x89);
    // A sheet gives padding as vertical then horizontal, while QMargins takes left, top, right,
    // bottom: "4px 18px" becomes QMargins(18, 4, 18, 4). A property that the sheet does not set is
    // left out of the look too, so that both fall back to the application's sheet. Named fields
    // must stay in the order in which WidgetLook declares them.
    const std::vector<LookCase> cases = {
        {"framed button", lookButton,
         QStringLiteral("QPushButton{border:1px solid #c7c7c7;border-radius:6px;color:#061c00;font-size:15px;"
                        "background:transparent;padding:0 12px;}"),
         {.text = ink, .background = QColor(Qt::transparent), .border = line, .radius = 6, .fontPixelSize = 15,
          .padding = QMargins(12, 0, 12, 0)}},
        {"borderless tool button", lookToolButton, QStringLiteral("QToolButton{border:none;color:white;font-size:10px;}"),
         {.text = QColor(Qt::white), .borderless = true, .fontPixelSize = 10}},
        {"selected segment", lookButton,
         QStringLiteral("QPushButton{border:none;background:#ededed;color:#061c00;font-size:14px;font-weight:bold;}"),
         {.text = ink, .background = QColor(0xED, 0xED, 0xED), .borderless = true, .fontPixelSize = 14, .bold = true}},
        {"tab with an underline", lookButton,
         QStringLiteral("QPushButton { border: none; border-bottom: 2px solid #1bd689; color: #09b06f;"
                        " font-size: 15px; font-weight: bold; padding: 4px 18px; }"),
         {.text = QColor(0x09, 0xB0, 0x6F), .borderless = true, .underline = green, .fontPixelSize = 15, .bold = true,
          .padding = QMargins(18, 4, 18, 4)}},
        {"label colour and size", lookLabel, QStringLiteral("color:#999999;font-size:12px;"),
         {.text = QColor(0x99, 0x99, 0x99), .fontPixelSize = 12}},
        {"translucent pill", lookLabel, QStringLiteral("background: rgba(0,0,0,128); color: white; border-radius: 14px;"),
         {.text = QColor(Qt::white), .background = QColor(0, 0, 0, 128), .radius = 14}},
        {"badge rounded on the left", lookLabel,
         QStringLiteral("QLabel { background: white; color: #1BD689; font-size: 16px; padding: 4px 8px;"
                        " border-top-left-radius: 12px; border-bottom-left-radius: 12px; }"),
         {.text = green, .background = QColor(Qt::white), .radius = 12, .rounded = WidgetLook::Corners::left,
          .fontPixelSize = 16, .padding = QMargins(8, 4, 8, 4)}},
        {"search field", lookField,
         QStringLiteral("QLineEdit { border: 1px solid #c7c7c7; border-radius: 6px; padding: 6px 8px;"
                        " background: transparent; color: #061c00; font-size: 15px; }"),
         {.text = ink, .background = QColor(Qt::transparent), .border = line, .radius = 6, .fontPixelSize = 15,
          .padding = QMargins(8, 6, 8, 6)}},
        {"round button under the pointer", lookToolButton,
         QStringLiteral("QToolButton { border: none; border-radius: 20px; background: transparent; }"
                        "QToolButton:hover { background: #ededed; }"),
         {.background = QColor(Qt::transparent), .borderless = true, .radius = 20,
          .hoverBackground = QColor(0xED, 0xED, 0xED)},
         true},
    };
    for (const LookCase& entry : cases) {
        // Adds the case name to any failure below, since a picture mismatch alone would not tell
        // which row broke.
        SCOPED_TRACE(entry.name);
        std::unique_ptr<QWidget> byHand(entry.make());
        std::unique_ptr<QWidget> typed(entry.make());
        byHand->setStyleSheet(entry.sheet);
        WidgetStyle::setLook(typed.get(), entry.look);
        // Qt's style options take the hover state from this attribute, so the hover colour is
        // drawn without moving a real pointer.
        if (entry.hovered) {
            byHand->setAttribute(Qt::WA_UnderMouse);
            typed->setAttribute(Qt::WA_UnderMouse);
        }
        const QImage expected = lookPicture(byHand.get());
        const QImage found = lookPicture(typed.get());
        EXPECT_EQ(found, expected);
        // The picture cannot always show a wrong font size: the tool button cases have no text at
        // all.
        EXPECT_EQ(typed->font().pixelSize(), byHand->font().pixelSize());
    }

    // The slider of the font-size panel.
    QSlider byHand(Qt::Horizontal);
    QSlider typed(Qt::Horizontal);
    // With a range of 7 to 15, the value 10 puts the handle three eighths of the way along, so
    // filled and unfilled groove are both in the picture.
    for (QSlider* slider : {&byHand, &typed}) {
        slider->setRange(7, 15);
        slider->setValue(10);
    }
    // The handle is 18 pixels plus a 1 pixel border on each side, 20 in all, so a radius of 10
    // makes it round. The margin of -8 lets it stand out above and below the groove: 4 + 8 + 8 is
    // 20 again.
    byHand.setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: #dedede; }"
        "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: #2196f3; }"
        "QSlider::handle:horizontal { width: 18px; height: 18px; margin: -8px 0; border-radius: 10px;"
        " background: #ffffff; border: 1px solid #2196f3; }"));
    // Only three colours are passed, so the sizes and the handle's border must come out of
    // setSliderLook itself to match the sheet.
    WidgetStyle::setSliderLook(&typed, {.groove = QColor(0xDE, 0xDE, 0xDE), .fill = QColor(0x21, 0x96, 0xF3),
                                        .handle = QColor(Qt::white)});
    EXPECT_EQ(lookPicture(&typed), lookPicture(&byHand));
}

// A look is the widget's own: what sits inside keeps its look (a sheet set by hand reaches every
// widget under its owner), and setting the same look again does not re-polish the widget.
TEST_F(WidgetLookTest, StaysOnItsWidgetAndCostsNothingTwice) {
    // The same button in a parent without a look shows how the inner button must be drawn.
    QWidget reference;
    auto* alone = new QPushButton(QStringLiteral("Inside"), &reference);
    alone->setGeometry(10, 10, 100, 30);

    QWidget panel;
    auto* inside = new QPushButton(QStringLiteral("Inside"), &panel);
    inside->setGeometry(10, 10, 100, 30);
    panel.setAttribute(Qt::WA_StyledBackground);
    const WidgetLook look{.text = QColor(Qt::red), .background = QColor(Qt::white), .border = QColor(Qt::blue),
                          .radius = 10};
    WidgetStyle::setLook(&panel, look);
    panel.resize(120, 50);
    reference.resize(120, 50);
    // Neither window is shown, so both are polished here before anything is grabbed.
    panel.ensurePolished();
    reference.ensurePolished();
    EXPECT_EQ(inside->grab().toImage().convertToFormat(QImage::Format_ARGB32),
              alone->grab().toImage().convertToFormat(QImage::Format_ARGB32));
    // The panel itself has the look: white inside its blue border.
    const QImage picture = panel.grab().toImage();
    // The button covers rows 10 to 39 of a panel 50 high, so row 45 is bare panel, below the
    // button and above the bottom border.
    EXPECT_EQ(picture.pixelColor(60, 45), QColor(Qt::white));

    StyleChanges changes;
    // Installed after the first setLook(), so the count starts at zero for the repeated call.
    panel.installEventFilter(&changes);
    WidgetStyle::setLook(&panel, look);
    EXPECT_EQ(changes.count, 0);
    WidgetLook other = look;
    other.background = QColor(Qt::yellow);
    WidgetStyle::setLook(&panel, other);
    // Asks for more than zero and not an exact number, as one change of look may send more than
    // one StyleChange.
    EXPECT_GT(changes.count, 0);
    EXPECT_EQ(panel.grab().toImage().pixelColor(60, 45), QColor(Qt::yellow));
}
