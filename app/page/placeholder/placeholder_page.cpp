/*
 * Builds the page in two steps: the constructor creates the widgets and reads the route's values
 * once, then _refresh() fills in what depends on the theme or the language. _refresh() runs at the
 * end of the constructor and again through MyApp::onRebuild, overwriting texts, styles and
 * pictures on the same widgets. The route name and the values are set only at construction, so a
 * rebuild restyles them but doesn't read them again. The backgrounds are painted by hand with
 * colours looked up at paint time, so a theme change needs just a repaint there.
 */
#include "app/page/placeholder/placeholder_page.h"

#include "app/core/init/assets_lib.h"
#include "app/core/init/my_app.h"
#include "app/core/theme/app_text_style.h"
#include "app/core/theme/app_theme_extension.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/runtime/guarded_task.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <fmt/printf.h>

namespace {

constexpr int appBarHeight = 52;
// The picture's size is used twice, for the label's fixed size and for the size the drawing is
// rendered at, so both stay equal.
constexpr int pictureWidth = 160;
constexpr int pictureHeight = 164;

// A surface of the page in the theme's colours: the app bar (square, a hairline below) or the card
// (rounded, outlined).
class Surface : public QWidget {
public:
    Surface(bool card, QWidget* parent) : QWidget(parent), _card(card) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const AppThemeExtension& ext = getAppThemeExt(this);
        QPainter painter(this);
        if (!_card) {
            painter.fillRect(rect(), ext.white);
            // The hairline takes the last pixel row; the app bar's layout keeps a bottom margin of
            // 1 so that no child covers it.
            painter.fillRect(QRect(0, height() - 1, width(), 1), ext.grayED);
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset centres the 1-wide outline inside the widget: at width 300 the path
        // runs from 0.5 to 299.5 and the stroke covers 0 to 300. Without it the outer half of the
        // line would be clipped.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(path, ext.whiteAlt);
        painter.setPen(QPen(ext.grayED, 1));
        painter.drawPath(path);
    }

private:
    bool _card;
};

// The back arrow of the icon font in `colour`; a drawn chevron when the font is missing.
QIcon backIcon(const QColor& colour, qreal ratio) {
    const int side = 24;
    if (const QPixmap glyph = MaterialIcons::pixmap(QStringLiteral("arrow_back_ios"), 20, colour, ratio);
        !glyph.isNull()) {
        return QIcon(glyph);
    }
    // The pixmap is sized in device pixels, so a ratio of 2 gives 48 by 48. Setting the ratio
    // before the painter opens keeps the drawing coordinates below in the 24 by 24 space.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QList<QPointF>{{15, 5}, {8, 12}, {15, 19}});
    // Painting ends before the icon takes its copy, since a pixmap shouldn't be copied while a
    // painter is active on it.
    painter.end();
    return QIcon(pixmap);
}

// Keeps absent and empty apart: a null value shows a dash, an empty text shows two quotation
// marks. Maps and lists shrink to an ellipsis so that each value stays short in its grid row.
QString valueText(const QVariant& value) {
    if (isNullVariant(value)) {
        return QStringLiteral("—");
    }
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList) {
        return QStringLiteral("…");
    }
    const QString text = variantText(value);
    return text.isEmpty() ? QStringLiteral("\"\"") : text;
}

}  // namespace

QString PlaceholderPage::Title::text(const QObject* context) const {
    // A title without a catalogue entry gives an empty text, so the null default never reaches the
    // lookup.
    return catalogue != nullptr ? S::of(context)->text(catalogue) : QString();
}

QVariant PlaceholderPage::read(const Key& key) {
    const QVariant raw = key.argumentOnly ? getArguments(key.name) : getParamValue(key.name);
    return convertValue(key.kind, raw);
}

PlaceholderPage::PlaceholderPage(Definition definition, QWidget* parent) : QWidget(parent), _definition(std::move(definition)) {
    setObjectName(QStringLiteral("placeholderPage"));
    // One value is stored per key, nulls included, so index i here matches index i of the reads
    // when the card is filled. The reads go to the current route, so the page has to be made while
    // its own route is current.
    for (const Key& key : _definition.reads) {
        _values << read(key);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    _appBar = new Surface(false, this);
    _appBar->setObjectName(QStringLiteral("appBar"));
    _appBar->setFixedHeight(appBarHeight);
    auto* bar = new QHBoxLayout(_appBar);
    bar->setContentsMargins(8, 0, 8, 1);
    _back = new QToolButton(_appBar);
    _back->setObjectName(QStringLiteral("backButton"));
    _back->setAutoRaise(true);
    _back->setIconSize(QSize(24, 24));
    _back->setFixedSize(40, 40);
    _back->setCursor(Qt::PointingHandCursor);
    // The route map is looked up at the moment of the click; when there is none, the click does
    // nothing.
    connect(_back, &QToolButton::clicked, this, [] {
        if (RouteMapBase* routes = RouteMapBase::instance()) {
            startGuarded(routes->back(), QStringLiteral("back"));
        }
    });
    // The stack below decides whether there is a way back: never from the first page.
    const PageStack* stack = PageStack::main();
    // Decided once, here: one route hides the button, two or more show it, and no main stack hides
    // it too. _refresh() leaves this alone.
    _back->setVisible(stack != nullptr && stack->routes().size() > 1);
    _title = new QLabel(_appBar);
    _title->setObjectName(QStringLiteral("appBarTitle"));
    _title->setAlignment(Qt::AlignCenter);
    bar->addWidget(_back);
    bar->addWidget(_title, 1);
    // Balances the back button so the title stays centred.
    bar->addSpacing(40);
    layout->addWidget(_appBar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(32, 24, 32, 32);
    body->setSpacing(0);
    // The spare height is split 2 to 3 with the stretch at the end, so of 100 spare pixels about
    // 40 go above and the content sits slightly over the middle.
    body->addStretch(2);

    _picture = new QLabel(this);
    _picture->setObjectName(QStringLiteral("placeholderPicture"));
    _picture->setAlignment(Qt::AlignCenter);
    _picture->setFixedSize(pictureWidth, pictureHeight);
    body->addWidget(_picture, 0, Qt::AlignHCenter);
    body->addSpacing(20);

    _headline = new QLabel(this);
    _headline->setObjectName(QStringLiteral("placeholderHeadline"));
    _headline->setAlignment(Qt::AlignCenter);
    body->addWidget(_headline);
    body->addSpacing(8);

    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("placeholderNote"));
    _note->setAlignment(Qt::AlignCenter);
    _note->setWordWrap(true);
    body->addWidget(_note);
    body->addSpacing(10);

    _route = new QLabel(_definition.route, this);
    _route->setObjectName(QStringLiteral("placeholderRoute"));
    _route->setAlignment(Qt::AlignCenter);
    _route->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(_route);

    // Without keys there is no card, and _card and _cardTitle stay null, which _refresh() checks
    // before styling them.
    if (!_definition.reads.isEmpty()) {
        body->addSpacing(24);
        _card = new Surface(true, this);
        _card->setObjectName(QStringLiteral("placeholderParameters"));
        _card->setMinimumWidth(300);
        _card->setMaximumWidth(420);
        auto* grid = new QGridLayout(_card);
        grid->setContentsMargins(18, 14, 18, 14);
        grid->setHorizontalSpacing(24);
        grid->setVerticalSpacing(6);
        _cardTitle = new QLabel(_card);
        grid->addWidget(_cardTitle, 0, 0, 1, 2);
        for (qsizetype i = 0; i < _definition.reads.size(); ++i) {
            auto* key = new QLabel(_definition.reads.at(i).name, _card);
            auto* value = new QLabel(valueText(_values.at(i)), _card);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // Row 0 holds the card's title across both columns, so key i goes to row i + 1.
            grid->addWidget(key, int(i) + 1, 0);
            grid->addWidget(value, int(i) + 1, 1);
            _keyLabels << key;
            _valueLabels << value;
        }
        body->addWidget(_card, 0, Qt::AlignHCenter);
    }
    body->addStretch(3);
    layout->addLayout(body, 1);

    // Has to follow the creation of the widgets, because _refresh() uses most of them without a
    // null check.
    _refresh();
    MyApp::onRebuild(this, [this] { _refresh(); });
}

QString PlaceholderPage::titleText() const {
    return _definition.title.text(this);
}

QString PlaceholderPage::noteText() const {
    // The translated note is a printf-style format that receives the title, so a translation must
    // take a string there and double any literal percent sign. Both texts pass through std::string
    // as UTF-8.
    return QString::fromStdString(
        fmt::sprintf(S::of(this)->placeholderNote().toStdString(), titleText().toStdString()));
}

bool PlaceholderPage::hasBackButton() const {
    // isHidden() reflects the choice made in the constructor even before the page is shown, when
    // isVisible() would still be false.
    return !_back->isHidden();
}

void PlaceholderPage::_refresh() {
    const AppThemeExtension& ext = getAppThemeExt(this);

    _title->setText(titleText());
    // A copy, so the heavier weight stays with this label.
    AppTextStyle title = ext.f_17_black11();
    title.fontWeight = QFont::DemiBold;
    title.applyTo(_title);
    // Colour and pixel ratio are baked into the icon's pixels, so it is made anew each time.
    _back->setIcon(backIcon(ext.black06, devicePixelRatioF()));
    _back->setToolTip(S::of(this)->placeholderBack());
    // The radius is half the button's fixed 40, which makes the hover background a circle.
    WidgetStyle::setLook(_back, {.background = QColor(Qt::transparent),
                                 .borderless = true,
                                 .radius = 20,
                                 .hoverBackground = ext.grayED});

    // The drawing of the kit's empty picture (resEmpty), painted at the size shown.
    const QPixmap picture = AssetsLib::picture(QStringLiteral("assets/images/empty.svg"),
                                               QSize(pictureWidth, pictureHeight), devicePixelRatioF());
    _picture->setPixmap(picture);
    // Without the picture the texts close up instead of leaving a hole.
    _picture->setVisible(!picture.isNull());

    _headline->setText(S::of(this)->placeholderHeadline());
    ext.f_b_15_black06().applyTo(_headline);
    _note->setText(noteText());
    ext.f_13_gray99().applyTo(_note);
    AppTextStyle route = ext.f_12_gray5A();
    route.fontFamily = QStringLiteral("monospace");
    route.applyTo(_route);

    if (_card != nullptr) {
        _cardTitle->setText(S::of(this)->placeholderParameters());
        ext.f_13_black06().applyTo(_cardTitle);
        for (QLabel* key : _keyLabels) {
            ext.f_12_gray99().applyTo(key);
        }
        for (QLabel* value : _valueLabels) {
            ext.f_12_black06().applyTo(value);
        }
    }
    // The page and the app bar pick their colours in paintEvent, so they need a repaint to show a
    // new theme.
    update();
    _appBar->update();
}

void PlaceholderPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), getAppThemeExt(this).grayF6);
}
