/*
 * Lets a manager pick a ledger's cover and animation, and saves them. The constructor draws the
 * page at once with bare headings, then checks the role and, for a manager, load() fetches the
 * server's offer into _offer and redraws. Taps go through chooseCover() and toggleAnimation(),
 * which change only _args and redraw; nothing is sent until save(). _rebuild() throws the tiles
 * away and makes them again from _offer, _args and the page width. save() checks the role again,
 * sends the choices, reloads the ledgers and leaves the page.
 */
#include "app/page/ledger_looks/set_cover_page.h"

#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/ledger/pickers/ledger_page_frame.h"
#include "app/page/widgets/app_bar_text_action.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/views/thin_scroll_bar.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// Sizes are given for a page 375 wide and scale with the page.
constexpr double kUnitWidth = 375;
// At the design width two covers fill a row exactly: 25 + 150 + 25 + 150 + 25 = 375.
constexpr double kMargin = 25;
constexpr double kGap = 25;
constexpr double kCoverWidth = 150;
constexpr double kCoverHeight = 106;
constexpr double kSwatch = 50;
constexpr double kSwatchGap = 12;
// Four animations with gaps of 12 take 4 * 66 + 3 * 12 = 300 of the 325 between the margins.
constexpr double kAnimation = 66;
constexpr int kAnimationColumns = 4;
constexpr double kMark = 20;

template <typename T>
QList<T> listOf(const std::optional<ImmutableList<T>>& list) {
    return list ? QList<T>(list->begin(), list->end()) : QList<T>();
}

}  // namespace

SetCoverPage::Args SetCoverPage::argsFromRoute() {
    Args args;
    args.familyId = routeIntParam(QStringLiteral("familyId"));
    args.coverImage = getParam(QStringLiteral("coverImage"), ValueKind::text).toString();
    const QVariant animation = getParam(QStringLiteral("animation"), ValueKind::text);
    // A missing parameter stays nullopt, which is how the page holds "no animation"; a missing
    // cover becomes the empty text that save() refuses.
    if (!animation.isNull()) {
        args.animation = animation.toString();
    }
    return args;
}

// Reads both spellings into the same 32 bits, alpha on top: 0xFFFF0000, 4294901760 and -65536 all
// give opaque red.
std::optional<QColor> SetCoverPage::colorOf(const QString& entry) {
    bool ok = false;
    qint64 value = 0;
    if (entry.startsWith(QLatin1String("0x")) || entry.startsWith(QLatin1String("0X"))) {
        const QString digits = entry.mid(2);
        // Eight hex digits hold all 32 bits; a longer entry is refused even if it only adds
        // leading zeros.
        if (digits.isEmpty() || digits.size() > 8) {
            return std::nullopt;
        }
        value = static_cast<qint64>(digits.toUInt(&ok, 16));
    } else {
        value = entry.toLongLong(&ok, 10);
        // A signed 32-bit value is the same colour written with its top bit as the sign.
        ok = ok && value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<quint32>::max();
    }
    if (!ok) {
        return std::nullopt;
    }
    // The cast to quint32 wraps a negative value by 2^32, so -65536 becomes 4294901760, and
    // fromRgba() keeps the alpha that a plain QColor(QRgb) would drop.
    return QColor::fromRgba(static_cast<QRgb>(static_cast<quint32>(value)));
}

// Keeps each colour's text beside the parsed value: the colour is only for drawing, the text is
// what gets compared and saved.
SetCoverPage::Offer SetCoverPage::offerOf(const FamilyResponseSettingResouces& resources) {
    Offer offer;
    offer.covers = listOf(resources.coverImgList());
    offer.animations = listOf(resources.animationList());
    for (const QString& entry : resources.bgColorList()) {
        if (const std::optional<QColor> color = colorOf(entry)) {
            offer.colors.append({entry, *color});
        }
    }
    return offer;
}

// With a chosen, tapping a again gives nullopt and tapping b gives b; with nothing chosen, a tap
// chooses.
std::optional<QString> SetCoverPage::toggled(const std::optional<QString>& current, const QString& url) {
    if (current == url) {
        return std::nullopt;
    }
    return url;
}

// A ledger that is not listed counts as not managed, so the page refuses when it cannot tell.
bool SetCoverPage::isManager(const FamilyController* families, qint64 familyId) {
    const std::shared_ptr<ChatRoom> room = families != nullptr ? listedOnly(families->roomDirectory().find(familyId)) : nullptr;
    return room != nullptr && room->userIsAdmin();
}

SetCoverPage::SetCoverPage(FamilyController* families, QWidget* parent) : SetCoverPage(families, argsFromRoute(), parent) {}

SetCoverPage::SetCoverPage(FamilyController* families, Args args, QWidget* parent)
    : QWidget(parent), _families(families), _args(std::move(args)) {
    setObjectName(QStringLiteral("setCoverPage"));
    const AppThemeExtension& ext = getAppThemeExt(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ext.white);
    setPalette(pal);

    QToolButton* save = buildAppBarTextAction(S::of(this)->coverSave(), QStringLiteral("coverSave"), this);
    // The this-> is needed: inside the constructor the plain name save is the button declared
    // above.
    connect(save, &QToolButton::clicked, this, [this] { startGuarded(_life.guard(this->save()), QStringLiteral("cover save")); });
    _save = save;
    AppBarNormal::Options bar;
    bar.actions = {save};
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBarNormal(S::of(this)->coverTitle(), bar, this));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    _column = new QVBoxLayout(body);
    _column->setSpacing(0);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which turns the widget's background filling on; without this the
    // body would fill its own ground over the page's.
    body->setAutoFillBackground(false);
    root->addWidget(scroll, 1);
    // Drawn before the role check and the load, so the page has its headings while it waits;
    // resizeEvent() redraws once the real width is known.
    _rebuild();
    if (_checkManager()) {
        startGuarded(_life.guard(load()), QStringLiteral("cover resources"));
    }
}

// Besides answering, a refusal shows a toast and schedules leaving the page, so callers only have
// to stop.
bool SetCoverPage::_checkManager() {
    if (isManager(_families, _args.familyId)) {
        return true;
    }
    ToastUtils::error(S::current()->family_manage_privilege());
    // Leaves once the current event is done, and only while this page is still the one on top.
    QPointer<SetCoverPage> alive(this);
    // Deferred because the constructor calls this too, when the page cannot be on the stack yet.
    QTimer::singleShot(0, this, [alive] {
        PageStack* stack = PageStack::main();
        QWidget* top = stack != nullptr && stack->top() != nullptr ? stack->top()->widget() : nullptr;
        RouteMapBase* routes = RouteMapBase::instance();
        // The stack may hold the page inside a wrapping widget, so a top that contains the page
        // counts as the page.
        if (alive && routes != nullptr && top != nullptr && (top == alive || top->isAncestorOf(alive))) {
            startGuarded(routes->back(), QStringLiteral("cover page refused"));
        }
    });
    return false;
}

QCoro::Task<void> SetCoverPage::load() {
    FamilyController* families = _families;
    if (families == nullptr) {
        co_return;
    }
    QPointer<SetCoverPage> alive(this);
    const FamilyResult<FamilyResponseSettingResouces> answer =
        co_await ErrorReport::reported(LoadingIndicator::during(families->getFamilySettingResources()));
    // On failure _offer stays empty and the headings stand alone; the error has gone through
    // ErrorReport::reported() already.
    if (!alive || !answer) {
        co_return;
    }
    _offer = offerOf(*answer);
    _rebuild();
}

// Pictures and colours share this one field, so choosing one kind unmarks the other.
void SetCoverPage::chooseCover(const QString& cover) {
    _args.coverImage = cover;
    _rebuild();
}

void SetCoverPage::toggleAnimation(const QString& url) {
    _args.animation = toggled(_args.animation, url);
    _rebuild();
}

// All checks come before _saving is set, so an early return never leaves the page locked; from
// then on a second tap does nothing.
QCoro::Task<void> SetCoverPage::save() {
    if (_saving) {
        co_return;
    }
    if (_args.coverImage.isEmpty()) {
        ToastUtils::toast(S::current()->coverChooseFirst());
        co_return;
    }
    FamilyController* families = _families;
    if (families == nullptr || !_checkManager()) {
        co_return;
    }
    _saving = true;
    QPointer<SetCoverPage> alive(this);
    const bool saved = (co_await ErrorReport::reported(
                            LoadingIndicator::during(
                                families->updateFamilyCover(_args.animation, _args.coverImage, _args.familyId)),
                            S::current()->familyInfoSaved()))
                           .has_value();
    if (!saved) {
        // Told why; the choices stay for another try.
        if (alive) {
            _saving = false;
        }
        co_return;
    }
    // The result is only shown: the cover is saved by now, so a failed reload does not keep the
    // page open.
    ErrorReport::show(co_await LoadingIndicator::during(families->loadRemoteFamilies(true)));
    // A page closed meanwhile must not go back, or it would close whichever page is on top now.
    if (!alive) {
        co_return;
    }
    _saving = false;
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        co_await routes->back();
    }
}

void SetCoverPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Every size derives from the width, so a change of height alone needs no new tiles.
    if (width() != _builtWidth) {
        _rebuild();
    }
}

QWidget* SetCoverPage::_heading(const QString& text) {
    auto* label = new QLabel(text);
    getAppThemeExt(this).f_b_15_black06().applyTo(label);
    label->setObjectName(QStringLiteral("coverHeading"));
    return label;
}

QWidget* SetCoverPage::_checkMark(int size) {
    UrlImageOptions options;
    options.url = QStringLiteral("assets/images/checked1.png");
    options.color = getAppThemeExt(this).green;
    // The green already comes from the theme, so the image must not be darkened on top of it.
    options.darkenMode = false;
    options.width = size;
    options.height = size;
    auto* mark = new UrlImage(options);
    mark->setObjectName(QStringLiteral("coverChecked"));
    mark->setFixedSize(size, size);
    // A press on the mark goes through to the tile under it.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    return mark;
}

void SetCoverPage::_rebuild() {
    _builtWidth = width();
    // A page 750 wide gives k = 2, so covers become 300 by 212; the bound of 1 keeps k above zero.
    const double k = std::max(1, width()) / kUnitWidth;
    // At least 1, so that no tile or gap vanishes on a very narrow page.
    auto px = [k](double v) { return std::max(1, static_cast<int>(std::lround(v * k))); };
    // Every section is one widget, so that clearing the column takes the old tiles with it.
    LedgerPageFrame::clear(_column);
    _column->setContentsMargins(px(kMargin), px(16), px(kMargin), px(24));
    const int mark = px(kMark);
    auto section = [&](const QString& title) {
        if (_column->count() > 0) {
            _column->addSpacing(px(24));
        }
        _column->addWidget(_heading(title));
        _column->addSpacing(px(12));
    };
    // A tile: its picture filling it, the mark over it when chosen; a tap runs `onTap` (queued: it
    // rebuilds the page, this tile among them).
    auto tile = [&](QWidget* picture, QSize size, bool checked, bool centred, const QString& name,
                    std::function<void()> onTap) -> QWidget* {
        auto* box = new QWidget;
        box->setFixedSize(size);
        picture->setParent(box);
        picture->setGeometry(QRect(QPoint(0, 0), size));
        if (checked) {
            QWidget* check = _checkMark(mark);
            check->setParent(box);
            // Centred, a mark of 20 in a swatch of 50 starts at (50 - 20) / 2 = 15; on pictures it
            // sits 6 from the corner.
            const QPoint at = centred ? QPoint((size.width() - mark) / 2, (size.height() - mark) / 2) : QPoint(px(6), px(6));
            check->move(at);
        }
        auto* area = new TapArea(box, {.onTap = std::move(onTap), .radius = static_cast<double>(px(6)), .queued = true});
        area->setObjectName(name);
        area->setCursor(Qt::PointingHandCursor);
        return area;
    };

    // Tiles in rows of `columns`, as one widget of the column.
    auto grid = [&](const QList<QWidget*>& tiles, int columns, int across, int down) {
        auto* holder = new QWidget;
        auto* cells = new QGridLayout(holder);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setHorizontalSpacing(across);
        cells->setVerticalSpacing(down);
        for (int i = 0; i < tiles.size(); ++i) {
            cells->addWidget(tiles.at(i), i / columns, i % columns, Qt::AlignLeft | Qt::AlignTop);
        }
        // An empty column after the last takes the spare width and keeps the tiles packed to the
        // left.
        cells->setColumnStretch(columns, 1);
        _column->addWidget(holder);
    };

    const auto texts = S::of(this);
    section(texts->coverImages());
    if (_offer) {
        const QSize size(px(kCoverWidth), px(kCoverHeight));
        QList<QWidget*> tiles;
        for (const FamilyResponseCoverImageList& cover : _offer->covers) {
            UrlImageOptions options;
            options.url = cover.smallPicUrl();
            options.radius = px(6);
            options.width = size.width();
            options.height = size.height();
            // The tile shows the small picture, but the full url is what is compared and chosen.
            const QString url = cover.url();
            tiles << tile(new UrlImage(options), size, url == _args.coverImage, false, QStringLiteral("coverImage"),
                          [this, url] { chooseCover(url); });
        }
        grid(tiles, 2, px(kGap), px(kGap) / 2);
    }

    section(texts->coverColors());
    if (_offer) {
        auto* strip = new QWidget;
        auto* line = new QHBoxLayout(strip);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(px(kSwatchGap));
        const QSize size(px(kSwatch), px(kSwatch));
        for (const Swatch& swatch : _offer->colors) {
            auto* panel = new KitPanel(std::nullopt, px(6));
            panel->setFillColor(swatch.color);
            panel->setBorder(PaletteColor::c_grayF0);
            // Matched by text: two spellings of one colour are two choices, and only the chosen
            // spelling gets the mark.
            const QString entry = swatch.entry;
            line->addWidget(tile(panel, size, entry == _args.coverImage, true, QStringLiteral("coverColor"),
                                 [this, entry] { chooseCover(entry); }));
        }
        line->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("coverColors"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(strip);
        // Resizable lets the stretch above fill a wide page, while a strip wider than the page
        // keeps its minimum width and scrolls.
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        ThinScrollBar::apply(scroll->horizontalScrollBar(), getAppThemeExt(this).grayD8);
        // Room for the swatches and, under them, the bar that scrolls them.
        scroll->setFixedHeight(size.height() + px(6) + scroll->horizontalScrollBar()->sizeHint().height());
        scroll->viewport()->setAutoFillBackground(false);
        strip->setAutoFillBackground(false);
        _column->addWidget(scroll);
    }

    section(texts->coverAnimations());
    if (_offer) {
        const QSize size(px(kAnimation), px(kAnimation));
        QList<QWidget*> tiles;
        for (const FamilyResponseAnimationList& animation : _offer->animations) {
            const QString url = animation.url();
            auto* panel = new KitPanel(PaletteColor::c_grayF0, px(6));
            auto* inner = new QVBoxLayout(panel);
            inner->setContentsMargins(px(6), px(6), px(6), px(6));
            UrlImageOptions options;
            options.url = url;
            options.fit = BoxFit::contain;
            inner->addWidget(new UrlImage(options, panel));
            // With no animation chosen the comparison is false for every tile.
            tiles << tile(panel, size, _args.animation == url, false, QStringLiteral("coverAnimation"),
                          [this, url] { toggleAnimation(url); });
        }
        grid(tiles, kAnimationColumns, px(kSwatchGap), px(kSwatchGap));
    }
    _column->addStretch(1);
}
