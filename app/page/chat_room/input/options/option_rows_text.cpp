/*
 * Builds the option rows above the chat input bar through which a charge gets its memo, images,
 * location, currency, shop or project. The charge's values live in the shared
 * ChatInputBarController: a row reads them when it refreshes, and a tap writes them back through
 * the controller, by rebuildData or one of its setters. Work that has to wait, such as locating,
 * dialogs and the list page, runs in coroutines started with startGuarded. Those that go on to use
 * the row hold it by QPointer and test it after the wait, because the row can be deleted
 * meanwhile. The shop and project rows share one class, told apart by their option.
 */
#include "app/core/controller/chat_room_controller.h"
#include "app/core/controller/common_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/init/app_global_vars.h"
#include "app/utils/location/result/location_result.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "app/page/chat_room/input/chat_speech_input_button.h"
#include "app/page/chat_room/input/input_text_edit.h"
#include "app/page/chat_room/input/options/option_bar_rules.h"
#include "app/page/chat_room/input/options/option_rows.h"
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"
#include "app/utils/location/baidu_location_util.h"
#include "app/page/widgets/network_status_views.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/ui/medias/image_upload_bar/image_upload_bar.h"
#include "common/ui/medias/image_upload_bar/image_upload_controller.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/text_editor/text_editor_presenter.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/kit_switch.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/permission/permission_util.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/runtime/guarded_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kAddSize = 24;
constexpr int kMoreSize = 20;
constexpr int kLinkFontSize = 13;

QString clearText() {
    return S::current()->optionTextClear();
}

QString confirmText() {
    return S::current()->optionTextConfirm();
}

// The size is in pixels, not points. The label has no parent yet, so the caller must hand it to a
// widget or layout that takes it over.
QLabel* smallText(const QString& text, const QColor& color, int size = kLinkFontSize) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(size);
    label->setFont(font);
    WidgetStyle::setLook(label, {.text = color});
    return label;
}

}  // namespace

// ---- memo ----

DescOptionRow::DescOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config)
    : ChargeOptionRow(controller, config, ChargePanelAboveOption::desc) {
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(0);
    _suggestionBox = new QScrollArea();
    auto* suggestionScroll = static_cast<QScrollArea*>(_suggestionBox);
    suggestionScroll->setFrameShape(QFrame::NoFrame);
    // The strip must not take the focus when it is touched: it belongs to the memo being edited,
    // and the field would lose the keys.
    suggestionScroll->setFocusPolicy(Qt::NoFocus);
    suggestionScroll->setWidgetResizable(true);
    suggestionScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    suggestionScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The 6 extra pixels are the strip's own margins, 3 above and 3 below, so a chip of kHeight
    // fits without being cut.
    suggestionScroll->setFixedHeight(OptionChips::kHeight + 6);
    auto* line = new QWidget();
    _suggestions = new QHBoxLayout(line);
    _suggestions->setContentsMargins(0, 3, 0, 3);
    _suggestions->setSpacing(8);
    suggestionScroll->setWidget(line);
    column->addWidget(_suggestionBox);
    // The text and the focus belong to the controller, not to this row, so the controller can set,
    // clear or unfocus the memo without knowing the widget.
    _field = new InputTextEdit(_controller.chargeDescController, _controller.chargeDescFocusNode,
                               InputTextEdit::Options{kMaxLength, kHeight, kHeight, {}});
    _field->setObjectName(QStringLiteral("descField"));
    _field->setPlaceholderText(S::current()->optionMemoHint());
    _field->setFrameShape(QFrame::NoFrame);
    // It scrolls inside its height without a bar of its own.
    _field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(_field);

    // While editing: clear, confirm and the counter; otherwise the hold-to-talk button.
    _editing = new QWidget();
    auto* side = new QVBoxLayout(_editing);
    side->setContentsMargins(4, 2, 4, 2);
    // Clears both places that hold the memo: the text controller behind the field, and
    // chargeDescText in the state, from which refreshContent takes the suggestions, the padding
    // and the counter.
    auto* clear = new TapArea(smallText(clearText(), config.ext().blue), TapArea::Options{[this] {
                                  _controller.chargeDescController.clear();
                                  _controller.rebuildData([](ChatInputStateDataBuilder& b) { b.chargeDescText() = QString(); });
                              }});
    clear->setObjectName(QStringLiteral("descClear"));
    auto* confirm = new TapArea(smallText(confirmText(), config.ext().green09),
                                TapArea::Options{[this] { _controller.setDescUnFocus(); }});
    confirm->setObjectName(QStringLiteral("descConfirm"));
    _counter = smallText(QString(), config.ext().gray99, 10);
    _counter->setAlignment(Qt::AlignCenter);
    // They show only while the field has the keys, so they are no Tab stops: the keys would leave
    // the field for them and they would go at once. The keyboard clears and ends the memo itself.
    clear->setFocusPolicy(Qt::NoFocus);
    confirm->setFocusPolicy(Qt::NoFocus);
    side->addWidget(clear, 0, Qt::AlignCenter);
    side->addWidget(confirm, 0, Qt::AlignCenter);
    side->addWidget(_counter, 0, Qt::AlignCenter);
    _speech = makeChargeOptionButton(
        config, new ChatSpeechInputButton(makeMicrophoneButton(config), [this](std::optional<QString> spoken) {
            // No result or an empty one leaves the memo as it is. Spoken text is added to the memo
            // in the state and does not replace it.
            if (spoken && !spoken->isEmpty()) {
                _controller.setDescText(withSpoken(_controller.state().chargeDescText().value_or(QString()), *spoken));
            }
        }));
    setContent(content, Frame{std::nullopt, false, false}, {_editing, _speech});
    // Queued: the focus also leaves while the window is being torn down.
    connect(&_controller.chargeDescFocusNode, &InputFocusNode::focusChanged, this, [this] { refresh(); },
            Qt::QueuedConnection);
}

// Chooses the chips in steps. An empty memo, or one that is itself a recent entry, gives the
// recent list unchanged. Otherwise shops and projects join in, and a memo equal to one of them
// gives the whole joined list. Only a memo that matches nothing exactly filters. With recent
// "lunch", shop "Cafe" and project "Carpool", the memo "Ca" gives "Cafe" and "Carpool", while
// "Cafe" gives all three.
QStringList DescOptionRow::suggestions(const QStringList& recent, const QStringList& shops, const QStringList& projects,
                                       const QString& memo) {
    QStringList out = recent;
    if (memo.isEmpty() || out.contains(memo)) {
        return out;
    }
    out << shops << projects;
    // The first of equal entries stays, so a text that is both a recent memo and a shop keeps its
    // place among the recent ones.
    out.removeDuplicates();
    if (out.contains(memo)) {
        return out;
    }
    QStringList kept;
    for (const QString& item : out) {
        // A match anywhere in the entry counts, and upper and lower case differ: "afe" finds
        // "Cafe", "cafe" does not. The list can end up empty, which hides the strip.
        if (item.contains(memo)) {
            kept << item;
        }
    }
    return kept;
}

// Gives nothing below kCounterFrom, so the counter appears exactly when the memo reaches that
// length. The text takes two lines, the current length above and a slash with the limit below. The
// length counts UTF-16 units, so an emoji outside the basic plane counts as two.
std::optional<QString> DescOptionRow::counterText(const QString& memo) {
    if (memo.size() < kCounterFrom) {
        return std::nullopt;
    }
    return QString::number(memo.size()) + QStringLiteral("\r\n/") + QString::number(kMaxLength);
}

// A short memo on one line gets a third of the height the font leaves free: a height of 44 and a
// font of 14 would give (44 - 14) / 3 = 10. From 100 characters on, or with a line break, the text
// needs the room itself and the padding drops to 2.
double DescOptionRow::verticalPadding(const QString& memo, double fontSize) {
    if (memo.size() >= 100 || memo.contains(QLatin1Char('\r')) || memo.contains(QLatin1Char('\n'))) {
        return 2;
    }
    return (kHeight - fontSize) / 3;
}

// The space goes in only between two texts: "lunch" and "with friends" give "lunch with friends",
// while an empty memo becomes the spoken text without a leading space.
QString DescOptionRow::withSpoken(const QString& memo, const QString& spoken) {
    return memo.isEmpty() ? spoken : memo + QStringLiteral(" ") + spoken;
}

// Recomputes the whole row from the controller and the keyboard state, keeping nothing from the
// refresh before. Editing means that the keyboard is visible, whichever field it serves; whether
// this field has the focus is asked separately and matters only for the height.
void DescOptionRow::refreshContent() {
    const bool editing = AppGlobalVars::keyboardVisible().value();
    const bool focused = _controller.chargeDescFocusNode.hasFocus();
    const QString memo = _controller.state().chargeDescText().value_or(QString());
    // Without a room the shops and projects count as empty, and the recent memos are still
    // offered.
    const auto room = _controller.chatRoom();
    const QStringList list =
        suggestions(_controller.getListValues(ChargePanelAboveOption::desc).value_or(QStringList()),
                    room ? room->shops() : QStringList(), room ? room->projects() : QStringList(), memo);
    // The old chips go first, even when not editing; otherwise each refresh would add another set
    // behind them.
    OptionChips::clear(_suggestions);
    if (editing) {
        for (const QString& item : list) {
            // The item is captured by value because the list ends with this call, while the chip
            // may be tapped long after.
            TapArea* suggestion = OptionChips::make(
                _config, item, false, TapArea::Options{[this, item] { _controller.setDescText(item); }}, kSuggestionMaxWidth);
            suggestion->setFocusPolicy(Qt::NoFocus);
            _suggestions->addWidget(suggestion);
        }
        // The stretch takes the spare width, so a few chips stay together at the start of the line
        // instead of spreading over it.
        _suggestions->addStretch(1);
    }
    _suggestionBox->setVisible(editing && !list.isEmpty());

    const AppTextStyle& style = _config.fs_descEditStyle;
    style.applyTo(_field);
    _field->setVerticalPadding(int(verticalPadding(memo, style.fontSize)));
    // While it is edited the memo grows with its lines up to the editing height, then scrolls.
    const int maxHeight = editing && focused ? int(_config.chargeOptionRowDescMaxHeight) : kHeight;
    _field->setHeightRange(kHeight, maxHeight);

    _editing->setVisible(editing);
    _speech->setVisible(!editing);
    const auto counter = counterText(memo);
    _counter->setVisible(counter.has_value());
    _counter->setText(counter.value_or(QString()));
}

// ---- images ----

ImagesOptionRow::ImagesOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config)
    : ChargeOptionRow(controller, config, ChargePanelAboveOption::image) {
    auto* add = new QLabel();
    add->setFixedSize(kAddSize, kAddSize);
    add->setPixmap(tintedAssetPicture(QStringLiteral("assets/images/add.png"), kAddSize, config.iconColor()));
    // The bar works directly on the controller's upload controller, so this row keeps no list of
    // pictures and a refresh only has to rebuild the bar.
    _bar = new ImageUploadBar(&_controller.imageUploadController(), add,
                              S::current()->optionImagesEmpty());
    setContent(_bar, Frame{kHeight, false, false});
}

void ImagesOptionRow::refreshContent() {
    _bar->rebuild();
}

// ---- location ----

namespace {

// Starts locating because the user asked for it; a start that finds no network is told here, once,
// while the row still shows. False when the row is gone.
QCoro::Task<bool> startAsked(QPointer<LocationOptionRow> row) {
    // The answer tells only whether the row still exists, not whether locating began: after a
    // failed start it is still true. A caller that gets false must not touch the row again.
    const Expected<Done, LocationStartError> started = co_await BaiduLocationUtil::startLocation(true);
    if (row.isNull()) {
        co_return false;
    }
    // An error can have an empty text, and then nothing is shown.
    const QString text = started ? QString() : BaiduLocationUtil::errorText(started.error());
    if (!text.isEmpty()) {
        ToastUtils::toast(text);
    }
    co_return true;
}

}  // namespace

LocationOptionRow::LocationOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config)
    : ChargeOptionRow(controller, config, ChargePanelAboveOption::location) {
    _status = new QLabel();
    _status->setObjectName(QStringLiteral("locationStatus"));
    _status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The place (or why there is none), and the spinner while locating.
    auto* statusLine = new QWidget();
    auto* statusRow = new QHBoxLayout(statusLine);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(kSpinnerGap);
    statusRow->addWidget(_status);
    _spinner = new FadingCircleSpinner(config.ext().gray99, kSpinnerSize);
    _spinner->hide();
    statusRow->addWidget(_spinner);
    // Without a permission the status is a link to the application's system settings.
    auto* statusArea = new TapArea(statusLine, TapArea::Options{[this] {
                                       // The area is always tappable, so the handler asks the
                                       // label's "link" property, which refreshContent sets each
                                       // time. Before the first refresh the property is unset and
                                       // reads as false.
                                       if (_status->property("link").toBool()) {
                                           startGuarded(PermissionUtil::gotoSetting(), QStringLiteral("location settings"));
                                       }
                                   },
                                                             {}, false});
    // The small on/off switch, without texts; it shows what the entry holds (refreshContent).
    auto* toggle = new KitSwitch(false);
    toggle->setObjectName(QStringLiteral("locationSwitch"));
    // Listens to clicked, not toggled: refreshContent calls setChecked, which emits toggled but
    // never clicked. With toggled, merely showing the state would start or stop the locating.
    connect(toggle, &QAbstractButton::clicked, this, [this](bool on) { setLocationEnabled(on); });
    _switch = toggle;
    auto* trailing = new QWidget();
    auto* line = new QHBoxLayout(trailing);
    line->setContentsMargins(8, 0, 8, 0);
    // Only phones locate, so the desktop never offers the my-location button.
    if (PlatformUtil::isNativeMobile() && controller.isEditMode()) {
        _myLocation = makeChargeOptionButton(
            config, new TapArea(makeGlyph(QStringLiteral("my_location"), kMoreSize, config.iconColor()),
                                TapArea::Options{[this] { locateHere(); }}));
        _myLocation->setObjectName(QStringLiteral("myLocation"));
        line->addWidget(_myLocation);
    }
    line->addWidget(_switch);
    setContent(statusArea, Frame{kHeight, true, false}, {trailing});
    // The status follows the locating and the network as well as the entry.
    connect(&BaiduLocationUtil::status(), &RxBase::changed, this, [this] { refreshContent(); });
    connect(&AppGlobalVarsBase::networkStatus(), &RxBase::changed, this, [this] { refreshContent(); });
}

// The entry's state changes at once, before locating starts or stops, and does not wait for
// either. Switching off changes only the enabled flag and stops the locating; the place in the
// state is not cleared here.
void LocationOptionRow::setLocationEnabled(bool on) {
    if (on) {
        _controller.locationRequested = true;
    }
    _controller.rebuildData([on](ChatInputStateDataBuilder& b) { b.chargeLocationEnabled() = on; });
    if (!on) {
        startGuarded(BaiduLocationUtil::stopLocation(), QStringLiteral("location switch off"));
        return;
    }
    // The row comes in as a parameter, not as a capture. A coroutine keeps its parameters in its
    // own frame, but captures stay in the lambda object, which is gone when this function returns
    // while the coroutine may still be waiting.
    auto start = [](QPointer<LocationOptionRow> row) -> QCoro::Task<void> {
        co_await startAsked(row);
    };
    startGuarded(start(QPointer<LocationOptionRow>(this)), QStringLiteral("location switch on"));
}

void LocationOptionRow::locateHere() {
    _controller.locationRequested = true;
    // The plain controller pointer is used only after the row has proved to be alive. The row
    // holds a reference to the same controller, so the controller has to outlive it.
    auto locate = [](QPointer<LocationOptionRow> row, ChatInputBarController* controller) -> QCoro::Task<void> {
        if (!co_await startAsked(row)) {
            co_return;
        }
        // This second wait can also outlast the row, so the test made inside startAsked is not
        // enough and the row is tested again below.
        const std::optional<LocationResult> fix = co_await BaiduLocationUtil::waitResult();
        // Without a fix the charge keeps the place it has.
        if (row.isNull() || !fix) {
            co_return;
        }
        controller->rebuildData([&](ChatInputStateDataBuilder& b) { b.chargeLocation() = fix; });
    };
    startGuarded(locate(QPointer<LocationOptionRow>(this), &_controller), QStringLiteral("my location"));
}

// Needs both coordinates; a place with only an address asks nothing. The request does not hold the
// row, since it works only with the common controller and two numbers, and its reply is used here
// just to log a failure.
void LocationOptionRow::askWeather(const LocationResult& place) const {
    // The weather goes with the charge made here; the common controller answers a repeat for the
    // same place within a second from its last reply.
    CommonController* common = _controller.services().common;
    if (common == nullptr || !place.latitude() || !place.longitude()) {
        return;
    }
    // Departure: a failure is logged, not toasted: the row asks at every refresh while a place is set, so a weather
    // service that is down would toast again and again (the charge only goes without weather).
    auto ask = [](CommonController* controller, double latitude, double longitude) -> QCoro::Task<void> {
        logFailure(co_await controller->getWeather(latitude, longitude), QStringLiteral("the weather of the charge's place"));
    };
    startGuarded(ask(common, *place.latitude(), *place.longitude()), QStringLiteral("LocationOptionRow.weather"));
}

// Picks one of four states. Switched off shows the "none" text. With permission it shows the short
// address, or nothing while there is no place yet. Without permission, an edited charge that has a
// place still shows it. Everything else becomes the blue link to the settings. This also runs
// directly from the location and network signals, not only through a refresh of the row.
void LocationOptionRow::refreshContent() {
    const AppThemeExtension& ext = _config.ext();
    const bool on = _controller.chargeLocationEnabled();
    _switch->setChecked(on);
    if (_myLocation != nullptr) {
        _myLocation->setVisible(on);
    }
    const std::optional<LocationResult> place = _controller.chargeLocation();
    // A place object can be there and yet hold nothing usable, so the colour, the weather and the
    // failure text depend on this and not on the optional alone.
    const bool placed = place && LocationResultExtension::hasValue(*place);
    // Only a charge being made asks for the weather; editing an existing one does not.
    if (placed && !_controller.isEditMode()) {
        askWeather(*place);
    }
    QString text;
    QColor color = ext.gray99;
    bool link = false;
    bool locating = false;
    if (!on) {
        text = optionNoneText();
    } else if (ChargeOptionRules::hasLocatingPermission()) {
        // No place yet is no failure: "none" only once the network failed, the spinner while locating.
        text = place ? LocationResultExtension::getAddressShort(*place) : QString();
        if (!placed && AppGlobalVarsBase::networkStatus().value() == NetworkStatus::failed) {
            text = optionNoneText();
        }
        color = placed ? ext.black06 : ext.gray99;
        // Set only in this branch, so the spinner stays hidden while the switch is off or the
        // permission is missing, whatever the locating status says.
        locating = BaiduLocationUtil::status().value() == BaiduLocationStatus::locating;
    } else if (_controller.isEditMode() && placed) {
        text = LocationResultExtension::getAddressShort(*place);
        color = ext.black06;
    } else {
        text = S::current()->noLocatingPermission();
        color = ext.blue;
        link = true;
    }
    _status->setText(text);
    QFont font = _status->font();
    font.setPixelSize(kLinkFontSize);
    _status->setFont(font);
    WidgetStyle::setLook(_status, {.text = color, .padding = QMargins(0, 0, 4, 0)});
    // The tap handler from the constructor reads this, so it has to be set on every pass; a value
    // left over would open the settings from a plain address.
    _status->setProperty("link", link);
    _spinner->setVisible(locating);
}

// ---- currency ----

AboveCurrencyOptionRow::AboveCurrencyOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config)
    : ChipOptionRow(controller, config, ChargePanelAboveOption::currency,
                    {makeChargeOptionButton(config, new TapArea(makeGlyph(QStringLiteral("more_horiz"), kMoreSize,
                                                                          config.iconColor()),
                                                                TapArea::Options{[this] { showRates(); }}))}) {
    centreSelectedOnFirstFrame();
}

void AboveCurrencyOptionRow::fillChips() {
    const auto room = _controller.chatRoom();
    if (!room) {
        return;
    }
    // A charge without a currency code becomes an empty text here, which matches no chip that has
    // a code, so none is marked.
    const QString current = _controller.chargeCurrency().code().value_or(QString());
    for (const QString& code : room->getCurrencyList()) {
        const ChargeCurrency currency = ChargeCurrencyExtension::create(code);
        addChip(OptionChips::make(_config, ChatCurrencyExtension::toSymbolText(currency, LocaleUtil::isZH()),
                                  currency.code() == current,
                                  TapArea::Options{[this, code] { _controller.setChargeCurrency(code); }}));
    }
}

void AboveCurrencyOptionRow::showRates() {
    // The ledger's own currency is the base of the rates, with CNY when it has no code. The
    // charge's currency changes only when the dialog is submitted with a value; closing it leaves
    // everything as it was.
    auto pick = [](QPointer<AboveCurrencyOptionRow> row, ChatInputBarController* controller) -> QCoro::Task<void> {
        const QString ledger = controller->defaultCurrecny().code().value_or(QStringLiteral("CNY"));
        const std::optional<QString> current = controller->chargeCurrency().code();
        const auto answer = co_await showCurrencyExchangeRatesDialog(ledger, current, true);
        if (row.isNull() || !answer || answer->operation != OperationEnum::submit || !answer->value) {
            co_return;
        }
        controller->setChargeCurrency(*answer->value, true);
    };
    startGuarded(pick(QPointer<AboveCurrencyOptionRow>(this), &_controller), QStringLiteral("AboveCurrencyOptionRow.rates"));
}

// ---- shop and project ----

AboveTextOptionRow::AboveTextOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config,
                             ChargePanelAboveOption option)
    : ChipOptionRow(controller, config, option,
                    {makeChargeOptionButton(config, new ChatSpeechInputButton(makeMicrophoneButton(config),
                                                                              [this](std::optional<QString> text) {
                                                                                  // Both buttons get the same two callbacks: spoken
                                                                                  // text goes to the editor through onSpeakOver, and
                                                                                  // the other one opens the full list through _more.
                                                                                  onSpeakOver(text);
                                                                              },
                                                                              [this] { _more(); })),
                     makeChargeOptionButton(config, new ChatSpeechInputButton(makeGlyph(QStringLiteral("more_horiz"),
                                                                                        kMoreSize, config.iconColor()),
                                                                              [this](std::optional<QString> text) {
                                                                                  onSpeakOver(text);
                                                                              },
                                                                              [this] { _more(); }))}) {
    centreSelectedOnFirstFrame();
    _listEvent = eventBus().onMessage<XEvent::optionFieldUpdate>(this, [this](const EventMessage<QString>& message) {
        // The message carries the name of the list that changed. The shop and the project row both
        // hear it, and only the one whose option has that name rebuilds its chips.
        if (message.data == enumName(this->option())) {
            refresh();
        }
    });
}

AboveTextOptionRow::~AboveTextOptionRow() {
    // The callback captures this row, so the subscription has to end before the row is gone.
    _listEvent.cancel();
}

// Every option other than shop reads the project. _setValue branches the same way, so reading and
// writing stay on the same field; a further option would need a change in both.
std::optional<QString> AboveTextOptionRow::value() const {
    const auto& state = _controller.state();
    return option() == ChargePanelAboveOption::shop ? state.chargeShop() : state.chargeProject();
}

void AboveTextOptionRow::_setValue(const std::optional<QString>& value) {
    const bool shop = option() == ChargePanelAboveOption::shop;
    _controller.rebuildData([&](ChatInputStateDataBuilder& b) {
        if (shop) {
            b.chargeShop() = value;
        } else {
            b.chargeProject() = value;
        }
    });
}

// Works as a toggle: with "Cafe" set, tapping "Cafe" clears the value and tapping "Market"
// replaces it. The "none" chip passes no text, which ends in no value either way.
void AboveTextOptionRow::onItemTapped(const std::optional<QString>& text) {
    _controller.tryVibrate();
    _setValue(text == value() ? std::nullopt : text);
}

// Removes the outer spaces and at most one closing mark, then the spaces before that mark: " Cafe
// ." becomes "Cafe", and "Cafe.." keeps one dot. If nothing remains, as with a lone ".", the
// result is no value, and onSpeakOver does not open the editor.
std::optional<QString> AboveTextOptionRow::spokenValue(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    QString out = text->trimmed();
    // not a catalogue text: the marks that may end what the user typed.
    if (out.endsWith(QStringLiteral("。")) || out.endsWith(QStringLiteral("，")) || out.endsWith(QLatin1Char('.')) ||
        out.endsWith(QLatin1Char(','))) {
        out = out.chopped(1).trimmed();
    }
    return out.isEmpty() ? std::nullopt : std::optional<QString>(out);
}

void AboveTextOptionRow::onSpeakOver(const std::optional<QString>& text) {
    if (const auto spoken = spokenValue(text)) {
        _edit(spoken, false);
    }
}

// Opens the text sheet with the old value filled in. The sheet saves through the room's list with
// both old and new text, and only a submitted answer then reaches the charge. With choose set, the
// answer takes the path of a tap, with its vibration and toggle; without it, as for spoken text,
// the value is set directly.
void AboveTextOptionRow::_edit(std::optional<QString> oldValue, bool choose) {
    auto edit = [](QPointer<AboveTextOptionRow> row, std::shared_ptr<ChatRoomController> room, ChargePanelAboveOption option,
                   std::optional<QString> old, bool choose) -> QCoro::Task<void> {
        std::weak_ptr<ChatRoomController> weakRoom = room;
        auto save = [weakRoom, option, old](QString text) -> QCoro::Task<bool> {
            const auto saving = weakRoom.lock();
            // Without the room controller the save answers false; otherwise doEditListValuesItem
            // decides the answer.
            co_return saving && saving->room()->doEditListValuesItem(option, old, text);
        };
        QString title = ChargePanelAboveOptionExtension::toSettingTitle(option);
        auto sheet = SingleTextEditorUtil::showSingleTextEditorSheet(std::move(title), old.value_or(QString()),
                                                                     std::move(save));
        const auto answer = co_await std::move(sheet);
        if (row.isNull() || !answer || answer->operation != OperationEnum::submit) {
            co_return;
        }
        if (choose) {
            row->onItemTapped(answer->value);
        } else {
            row->_setValue(answer->value);
        }
    };
    // Without a room controller there is no list to save into, so the sheet does not open at all.
    if (const auto room = _controller.roomController()) {
        startGuarded(edit(QPointer<AboveTextOptionRow>(this), room, option(), std::move(oldValue), choose),
                     QStringLiteral("AboveTextOptionRow.edit"));
    }
}

// The selected value is read when the page opens and travels as an empty text if there is none. A
// page closed without a submitted answer changes nothing. The answer is set directly and not
// toggled, so choosing the current entry again keeps it.
void AboveTextOptionRow::_more() {
    auto open = [](QPointer<AboveTextOptionRow> row, qint64 familyId, QString field,
                   std::optional<QString> selected) -> QCoro::Task<void> {
        RouteMapBase* routes = RouteMapBase::instance();
        if (routes == nullptr) {
            co_return;
        }
        ToNamedOptions options;
        options.parameters = {{QStringLiteral("familyId"), familyId},
                              {QStringLiteral("field"), field},
                              {QStringLiteral("forSelect"), 1},
                              {QStringLiteral("selected"), selected.value_or(QString())}};
        const QVariant result = co_await routes->toNamed(QStringLiteral("/family/text_list_editor"), options);
        const auto answer = operationValueOf<QString>(result);
        if (row.isNull() || !answer || answer->operation != OperationEnum::submit) {
            co_return;
        }
        row->_setValue(answer->value);
    };
    startGuarded(open(QPointer<AboveTextOptionRow>(this), _controller.familyId(), enumName(option()), value()),
                 QStringLiteral("AboveTextOptionRow.more"));
}

void AboveTextOptionRow::fillChips() {
    Log::d(QStringLiteral("AboveTextOptionRow: build ") + enumName(option()));
    const std::optional<QString> current = value();
    // The "none" chip comes first and is there even when the list is missing. An empty text counts
    // as no value, so it is marked then too.
    addChip(OptionChips::make(_config, optionNoneText(), !current.has_value() || current->isEmpty(),
                              TapArea::Options{[this] { onItemTapped(std::nullopt); }}));
    std::optional<QStringList> values = _controller.getListValues(option());
    // A missing list and an empty one differ: only the missing one is created here, while an empty
    // one simply adds no chips.
    if (!values) {
        // The ledger has no such list yet: it starts empty.
        _controller.setListValues(option(), {});
        return;
    }
    for (const QString& item : *values) {
        // The first callback chooses the item, the second opens it in the editor. Both capture the
        // item by value, since the list is local to this call.
        addChip(OptionChips::make(_config, item, current == item,
                                  TapArea::Options{[this, item] { onItemTapped(item); },
                                                   [this, item] { _edit(item, true); }}));
    }
}
