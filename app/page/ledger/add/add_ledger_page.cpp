/*
 * Collects the name, currency, time zone and category source of a new ledger and sends them to
 * FamilyController. The choices live in members, and the rows under the name field are only a
 * picture of them: each change updates a member and calls _rebuild, which deletes the rows and
 * makes them again. Pickers and requests are coroutines tied to _life, because the page can be
 * destroyed while they wait. The user's own categories come back by another path: the selection
 * page stores them in ChargeCategoryController and fires XEvent::addLedger, which this page
 * listens for.
 */
#include "app/page/ledger/add/add_ledger_page.h"

#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/controller/user_controller.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/home/home_rooms.h"
#include "app/page/ledger/add/ledger_choice_card.h"
#include "app/page/ledger/pickers/ledger_page_frame.h"
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"
#include "app/page/ledger/pickers/time_zone_select_page.h"
#include "app/page/widgets/time_zone_desc.h"
#include "app/utils/currency/currency_service.h"
#include "app/utils/time_zone/time_zone_util.h"
#include "common/ui/form/text_length_limit.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/style/key_place.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A template's category: its icon in white on a circle of the kind's colour.
class TemplateCategoryIcon : public QWidget {
public:
    static constexpr int kSide = 36;

    TemplateCategoryIcon(const QString& url, const QColor& circle, QWidget* parent) : QWidget(parent), _circle(circle) {
        setObjectName(QStringLiteral("templateCategoryIcon"));
        setFixedSize(kSide, kSide);
        UrlImageOptions icon;
        icon.url = url;
        icon.color = QColor(Qt::white);
        icon.width = kSide;
        icon.height = kSide;
        // Half of 36 is 18, the radius of the circle that paintEvent draws in the same square.
        icon.radius = kSide / 2.0;
        icon.showProgress = false;
        icon.fit = BoxFit::contain;
        icon.darkenMode = false;
        _picture = new UrlImage(icon, this);
        _picture->setGeometry(rect());
    }

    QColor circle() const { return _circle; }

protected:
    // Qt paints a parent before its children, so the circle lies under the icon, which is a child
    // widget covering the same square.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_circle);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor _circle;
    UrlImage* _picture = nullptr;
};

// Adding the content to the panel's layout makes the panel its parent, so the caller only has to
// place the returned panel. The panel itself has no parent until it is added to a layout.
QWidget* addLedgerPanel(QWidget* content, const AppThemeExtension& ext) {
    auto* panel = new KitPanel(std::nullopt, 8);
    panel->setFillColor(ext.whiteAlt);
    auto* line = new QHBoxLayout(panel);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(content);
    return panel;
}

QLabel* addLedgerIcon(const QString& name, int size, const QColor& colour, QWidget* parent) {
    auto* icon = new QLabel(parent);
    // The pixmap is made for the parent's pixel ratio, so the parent should already be known here.
    // Without one the ratio is 1.0.
    icon->setPixmap(MaterialIcons::pixmap(name, size, colour, parent != nullptr ? parent->devicePixelRatioF() : 1.0));
    icon->setFixedSize(size, size);
    return icon;
}

// The arrow is returned without a parent; the layout it is added to gives it one.
UrlImage* addLedgerArrow() {
    UrlImageOptions arrow;
    arrow.url = QStringLiteral("assets/images/arrow_r.png");
    arrow.width = 16;
    arrow.height = 16;
    arrow.showProgress = false;
    arrow.fit = BoxFit::contain;
    auto* image = new UrlImage(arrow);
    image->setFixedSize(16, 16);
    return image;
}

}  // namespace

// _currency and _timeZone have no defaults in the class, so they start here as CNY and the
// device's offset. The lookup result is dereferenced at once: CurrencyService must know CNY before
// this page is built.
AddLedgerPage::AddLedgerPage(FamilyController* families, UserController* user, ChargeCategoryController* categories,
                             AppMainTabStatus* tabs, QWidget* parent)
    : QWidget(parent), _families(families), _tabs(tabs), _user(user), _categories(categories),
      _currency(*CurrencyService::instance().findByCode(QStringLiteral("CNY"))),
      _timeZone(TimeZoneSelectPage::deviceOffset()) {
    setObjectName(QStringLiteral("addLedgerPage"));
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* confirm = LedgerPageFrame::textAction(
        S::current()->addLedgerConfirm(), QStringLiteral("addLedgerConfirm"),
        [this] { startGuarded(_life.guard(submit()), QStringLiteral("add ledger")); }, this);
    const LedgerPageFrame::Parts frame = LedgerPageFrame::build(this, S::current()->addFamily(), ext.grayF6, {confirm});
    QVBoxLayout* column = frame.column;
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(8);

    // The name field stays while the rest is rebuilt, so typing keeps its place and focus.
    auto* nameRow = new QWidget;
    auto* nameLine = new QHBoxLayout(nameRow);
    nameLine->setContentsMargins(14, 4, 14, 4);
    _name = new QLineEdit(nameRow);
    _name->setObjectName(QStringLiteral("addLedgerName"));
    // The limit is the same constant that the counter prints, so the field and the "n/18" beside
    // it have to change together.
    LengthLimitValidator::install(_name, kMaxNameLength);
    _name->setPlaceholderText(S::current()->addLedgerNameHint());
    _name->setFrame(false);
    WidgetStyle::setLook(_name, {.text = ext.black06,
                                 .background = QColor(Qt::transparent),
                                 .fontPixelSize = 16,
                                 .padding = QMargins(0, 8, 0, 8)});
    nameLine->addWidget(_name, 1);
    _counter = new QLabel(QStringLiteral("0/%1").arg(kMaxNameLength), nameRow);
    _counter->setObjectName(QStringLiteral("addLedgerCounter"));
    ext.f_12_gray99().applyTo(_counter);
    nameLine->addWidget(_counter);
    // size() counts UTF-16 units, not visible characters: "abc" shows 3/18, while an emoji stored
    // as a surrogate pair adds 2.
    connect(_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        _counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kMaxNameLength));
    });
    column->addWidget(addLedgerPanel(nameRow, ext));

    // Everything _rebuild deletes and makes again sits in this inner layout. A widget that must
    // survive a choice, like the name row, belongs directly in the column.
    _sections = new QVBoxLayout;
    _sections->setSpacing(8);
    column->addLayout(_sections);
    column->addStretch(1);

    // The event is only a signal and its text is ignored. The chosen ids and names are read from
    // ChargeCategoryController, so the sender must store them there before firing.
    _addLedger = eventBus().onMessage<XEvent::addLedger>(
        this, [this](const EventMessage<QString>&) { _takeCategoryChoice(); });
    // The rows read their colours while they are built, so a theme change needs them made again.
    AppTheme::listen(this, [this] { _rebuild(); });
    // The first build runs before the templates are there, so currency, zone and the customized
    // card can be used while the request is under way.
    _rebuild();
    // The zero timer starts the request from the event loop, after the constructor has returned.
    // With the page as its context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { startGuarded(_life.guard(loadTemplates()), QStringLiteral("ledger templates")); });
}

// The subscription's callback captures this page, so it is ended before the members it uses are
// destroyed.
AddLedgerPage::~AddLedgerPage() {
    _addLedger.cancel();
}

// Asks for the templates, preselects the first one and rebuilds. The old list is emptied before
// the request, so a failed one leaves _templates empty; in that case the function returns without
// a rebuild.
QCoro::Task<void> AddLedgerPage::loadTemplates() {
    _templates.clear();
    ChargeCategoryController* categories = _categories;
    if (categories == nullptr) {
        co_return;
    }
    // The token is a local of the coroutine, so it can still be asked after the page is gone.
    // After the co_await no member may be touched until alive() has said yes.
    const LifeToken life = _life.token();
    const auto response = co_await life.guard(ErrorReport::reported(categories->getAccountTemplateList()));
    if (!life.alive() || !response) {
        co_return;
    }
    for (const ChargeResponseCategoryTemplateList& entry : *response) {
        _templates << entry;
    }
    // With templates 7 and 9 in the answer, 7 becomes the choice and submit can go ahead at once.
    // An empty answer leaves the choice as it was, at first -1, and submit then asks the user for
    // one.
    if (!_templates.isEmpty()) {
        _chosenTemplate = _templates.front().atId();
        _customized = false;
    }
    _rebuild();
}

// A template and the user's own categories exclude each other: this and chooseCustomized each set
// both members, so at most one card is ticked and submit can pick its request by _customized
// alone.
void AddLedgerPage::chooseTemplate(qint64 atId) {
    _chosenTemplate = atId;
    _customized = false;
    _rebuild();
}

void AddLedgerPage::chooseCustomized() {
    // -1 stands for no template. Together with _customized == false it means nothing has been
    // chosen yet, which is the state submit refuses.
    _chosenTemplate = -1;
    _customized = true;
    // The tick moves to the customized card before the selection page opens, so leaving that page
    // without saving still leaves this card chosen.
    _rebuild();
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        startGuarded(routes->toNamed(QStringLiteral("/ledger/select_ledger_classification")),
                     QStringLiteral("select ledger categories"));
    }
}

// Copies the saved selection into this page. The ids go to the server in submit, while the names
// are joined only for display: "Food" and "Travel" become "Food, Travel". Setting _categoryNames
// also replaces the hint on the customized card.
void AddLedgerPage::_takeCategoryChoice() {
    ChargeCategoryController* categories = _categories;
    if (categories == nullptr) {
        return;
    }
    _categoryIds = categories->newLedgerCategoryIds();
    _categoryNames = categories->newLedgerCategoryNames().join(QStringLiteral(", "));
    _rebuild();
}

QCoro::Task<void> AddLedgerPage::chooseCurrency() {
    // The keys are on the row that opened the picker; they come back to it, made anew.
    const KeyPlace keys = KeyPlace::in(this);
    const LifeToken life = _life.token();
    const auto chosen = co_await life.guard(showCurrencyExchangeRatesDialog(_currency.code(), std::nullopt, false));
    Log::d(QStringLiteral("Select currency: ") + (chosen ? chosen->toString() : QStringLiteral("null")));
    // The alive test comes first because the lines after it use members. A missing result or an
    // operation other than submit leaves the currency as it is.
    if (!life.alive() || !chosen || chosen->operation != OperationEnum::submit) {
        co_return;
    }
    // The picker returns a code and the page keeps a whole Currency, so the code is looked up
    // again. One that the service does not know changes nothing.
    if (const auto currency = CurrencyService::instance().findByCode(chosen->value)) {
        _currency = *currency;
        _rebuild(keys);
    }
}

QCoro::Task<void> AddLedgerPage::chooseTimeZone() {
    // Taken before the dialog opens, while the focus is still on the zone row. By the time the
    // dialog returns, the focus may be elsewhere.
    const KeyPlace keys = KeyPlace::in(this);
    const LifeToken life = _life.token();
    const auto chosen = co_await life.guard(showTimeZoneSelectDialog(_timeZone));
    // The last test asks whether an offset is present, not whether it is non-zero, so an offset of
    // 0 is accepted like the others.
    if (!life.alive() || !chosen || chosen->operation != OperationEnum::submit || !chosen->value) {
        co_return;
    }
    _timeZone = *chosen->value;
    _rebuild(keys);
}

// Checks the name first and then the category source, and tells the user about the first one
// missing. Nothing is sent until both are there. Afterwards it creates the ledger, reloads the
// list and opens the new room, in that order.
QCoro::Task<void> AddLedgerPage::submit() {
    const QString name = _name->text();
    if (name.isEmpty()) {
        ToastUtils::toast(S::current()->addLedgerNameHint());
        co_return;
    }
    if (_chosenTemplate == -1 && !_customized) {
        ToastUtils::toast(S::current()->addLedgerChooseKind());
        co_return;
    }
    FamilyController* families = _families;
    if (families == nullptr) {
        co_return;
    }
    const UserController* user = _user;
    // The creator's name as a member is the nickname, or an empty string when the page was built
    // without a UserController.
    const QString memberName = user != nullptr ? user->nickName() : QString();
    const LifeToken life = _life.token();
    const QString created = S::current()->familyCreateSuccess();
    // Only the taken branch is awaited, so one request is sent. Own categories go as a list of ids
    // with nullopt in the template's place; a template goes as its id alone, for example 7, and
    // _categoryIds is left out even if an earlier selection filled it.
    const auto response =
        _customized ? co_await life.guard(ErrorReport::reported(
                          LoadingIndicator::during(families->createFamily(_currency.code(), name, memberName,
                                                                          _timeZone, std::nullopt, _categoryIds)),
                          created))
                    : co_await life.guard(ErrorReport::reported(
                          LoadingIndicator::during(families->createFamily(_currency.code(), name, memberName,
                                                                          _timeZone, _chosenTemplate)),
                          created));
    // A failed creation ends here with the page and its input still in place, so the user can
    // press confirm again.
    if (!response) {
        co_return;
    }
    const qint64 familyId = response->familyId();
    // createFamily reloaded the list already and told a failure: this one is only to be sure.
    logFailure(co_await life.guard(LoadingIndicator::during(families->loadRemoteFamilies(true))),
               QStringLiteral("reloading the ledgers after creating one"));
    // The new ledger's room takes this page's place: beside the list, chosen in it, on a wide window.
    openLedgerRoom(familyId, this, true, _tabs, [families](qint64 id) { families->setActiveFamilyId(id); });
}

// Compares with the device's offset at the time of the call, so the answer can change while the
// page is open if the device's zone does.
QString AddLedgerPage::timeZoneWarning() const {
    const int device = TimeZoneSelectPage::deviceOffset();
    if (_timeZone == device) {
        return {};
    }
    // The catalogue text has two "%s": the ledger's zone, then the device's.
    const QString ledger = TimeZoneUtil::format(_timeZone);
    QString text = S::current()->accountTimeZoneWarning();
    const qsizetype first = text.indexOf(QLatin1String("%s"));
    text.replace(first, 2, ledger);
    // The second search starts behind the text just inserted, so nothing inside the ledger's zone
    // can be taken for the placeholder. If the first "%s" was at 5 and the zone's text has 6
    // characters, the search goes on from 11.
    text.replace(text.indexOf(QLatin1String("%s"), first + ledger.size()), 2, TimeZoneUtil::format(device));
    return text;
}

QWidget* AddLedgerPage::_heading(const QString& text) {
    auto* label = new QLabel(text);
    label->setContentsMargins(4, 10, 0, 2);
    getAppThemeExt(this).f_13_gray99().applyTo(label);
    return label;
}

QWidget* AddLedgerPage::_templateCard(const ChargeResponseCategoryTemplateList& entry) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    const qint64 atId = entry.atId();
    // The id is captured by value because entry refers into _templates, which loadTemplates can
    // empty while the card is still on screen.
    auto* card = new LedgerChoiceCard(entry.atName(), atId == _chosenTemplate, [this, atId] { chooseTemplate(atId); });
    // The suffix is added to the name that tells the state, giving "ledgerChoiceChecked_template"
    // or "ledgerChoice_template".
    card->setObjectName(card->objectName() + QStringLiteral("_template"));
    if (entry.atDesc() && !entry.atDesc()->isEmpty()) {
        auto* description = new QLabel(*entry.atDesc());
        description->setAlignment(Qt::AlignRight);
        ext.f_12_gray99().applyTo(description);
        card->body()->addWidget(description);
    }
    auto* strip = new QScrollArea;
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the row grow to the width of the viewport. Cells that need more than that make it
    // wider, and the strip scrolls although its bars are hidden.
    strip->setWidgetResizable(true);
    strip->setFixedHeight(60);
    // The card takes the keys as a whole (Enter chooses it); its strip of categories is no stop.
    strip->setFocusPolicy(Qt::NoFocus);
    // The strip scrolls over the card's own colour.
    QPalette cardColour = strip->palette();
    cardColour.setColor(QPalette::Window, ext.whiteAlt);
    strip->setPalette(cardColour);
    strip->viewport()->setAutoFillBackground(true);
    auto* row = new QWidget;
    row->setAutoFillBackground(true);
    row->setPalette(cardColour);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    for (const ChargeResponseCategoryTemplateListSubItem& category : entry.categoryList()) {
        auto* cell = new QWidget(row);
        auto* cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(2);
        // Type 1 gets the income colour; any other type gets green.
        auto* picture = new TemplateCategoryIcon(
            category.iconUrl(), category.type() == 1 ? ext.incomeYellow : ext.green, cell);
        cellColumn->addWidget(picture, 0, Qt::AlignHCenter);
        auto* name = new QLabel(
            ChargeResponseCategoryItemExtension::displayName(category.categoryName(), category.categoryKey()), cell);
        name->setAlignment(Qt::AlignHCenter);
        ext.f_11_grey99().applyTo(name);
        cellColumn->addWidget(name, 0, Qt::AlignHCenter);
        line->addWidget(cell);
    }
    // The stretch takes the spare width, so a few categories stay together at the left instead of
    // spreading over the card.
    line->addStretch(1);
    strip->setWidget(row);
    card->body()->addWidget(strip);
    return card;
}

// For callers that have not waited on a dialog: the place of the keys is read now, just before the
// rows go.
void AddLedgerPage::_rebuild() {
    _rebuild(KeyPlace::in(this));
}

// The keys' place must be taken before this call, since clearing the sections removes the row that
// may hold the focus. The pickers pass the place they noted before opening their dialog.
void AddLedgerPage::_rebuild(const KeyPlace& keys) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    LedgerPageFrame::clear(_sections);

    _sections->addWidget(_heading(S::current()->accountCurrency()));
    CurrencyExchangeRow::Options currencyRow;
    currencyRow.base = _currency.code();
    currencyRow.showExchangeRate = false;
    currencyRow.chevron = true;
    currencyRow.padding = 14;
    auto* currency = new CurrencyExchangeRow(
        _currency, [this] { startGuarded(_life.guard(chooseCurrency()), QStringLiteral("ledger currency")); },
        currencyRow);
    currency->setObjectName(QStringLiteral("addLedgerCurrency"));
    _sections->addWidget(addLedgerPanel(currency, ext));

    _sections->addWidget(_heading(S::current()->accountTimeZone()));
    const int device = TimeZoneSelectPage::deviceOffset();
    // One comparison drives the orange description, its object name and the warning below, so they
    // appear and disappear together.
    const bool different = _timeZone != device;
    auto* zoneRow = new QWidget;
    auto* zoneLine = new QHBoxLayout(zoneRow);
    zoneLine->setContentsMargins(14, 10, 14, 10);
    zoneLine->addWidget(addLedgerIcon(QStringLiteral("public"), 22, ext.gray5A, zoneRow));
    zoneLine->addStretch(1);
    QWidget* description = TimeZoneDesc::build(
        KitStyle::palette(), _timeZone, different ? std::optional<QColor>(ext.orange) : std::nullopt, zoneRow);
    description->setObjectName(different ? QStringLiteral("addLedgerZoneDifferent") : QStringLiteral("addLedgerZone"));
    zoneLine->addWidget(description);
    zoneLine->addWidget(addLedgerArrow());
    auto* zoneTap = new TapArea(zoneRow, {.onTap = [this] {
                                              startGuarded(_life.guard(chooseTimeZone()), QStringLiteral("ledger zone"));
                                          },
                                          .radius = 8});
    zoneTap->setObjectName(QStringLiteral("addLedgerTimeZone"));
    _sections->addWidget(addLedgerPanel(zoneTap, ext));
    if (different) {
        auto* warning = new QLabel(timeZoneWarning());
        warning->setObjectName(QStringLiteral("addLedgerZoneWarning"));
        warning->setWordWrap(true);
        warning->setAlignment(Qt::AlignRight);
        // The style is copied and only the copy turns orange; size and weight stay those of the
        // other notes.
        AppTextStyle style = ext.f_12_gray99();
        style.color = ext.orange;
        style.applyTo(warning);
        _sections->addWidget(warning);
    }

    _sections->addWidget(_heading(S::current()->accountingTemplate()));
    for (const ChargeResponseCategoryTemplateList& entry : _templates) {
        _sections->addWidget(_templateCard(entry));
    }
    // This card does not depend on the server's templates: with an empty list it is the only
    // choice under the heading.
    auto* customized = new LedgerChoiceCard(S::current()->accountingCustomized(), _customized,
                                            [this] { chooseCustomized(); });
    customized->setObjectName(customized->objectName() + QStringLiteral("_customized"));
    // The hint shows until a selection has been saved once. After that the names stay on the card,
    // even while a template is the chosen one.
    auto* names = new QLabel(_categoryNames ? *_categoryNames : S::current()->accountingCustomizedTips());
    names->setObjectName(QStringLiteral("addLedgerCategoryNames"));
    names->setWordWrap(true);
    ext.f_12_gray99().applyTo(names);
    customized->body()->addWidget(names);
    _sections->addWidget(customized);
    // The rows came last into the window's Tab order: they go back after the name field.
    QWidget* previous = _name;
    // Each section is put behind the one before it, so previous has to move along. Placing them
    // all directly behind the name field would turn the order round: with A, B and C, the last one
    // placed, C, would come first.
    for (int i = 0; i < _sections->count(); ++i) {
        if (QWidget* section = _sections->itemAt(i)->widget()) {
            KeyPlace::followInTabOrder(previous, section);
            previous = section;
        }
    }
    // A choice made the rows anew: the keys stay on the control in its place instead of falling to
    // the top bar, where Space would have left the page and the typed name with it.
    keys.restore();
}
