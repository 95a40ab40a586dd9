/*
 * Shows the statistics filter form in a bottom dialog and hands back the user's answer when it
 * closes. The header, the inputs and the bottom buttons are built once, while the chip sections
 * are replaced as a whole by rebuild after a choice. A chip's tap is queued, then copies the typed
 * texts into the form object, changes it there and rebuilds from it. Submit, reset and cancel all
 * end in _finish, which stores the result and closes the dialog. Texts and currencies come from
 * picker coroutines, and the page may be gone by the time they answer.
 */
#include "app/page/chat_statistics/filter/statistics_filter_page.h"

#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/options/member_chip.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "common/ui/views/flow_layout.h"
#include "app/page/chat_statistics/filter/filter_input.h"
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/style/key_place.h"
#include "common/ui/text_editor/sharp_close_button.h"
#include "common/ui/text_editor/text_editor_presenter.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/input_util.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/guarded_task.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QFont filterFont(double pixels, bool bold = false) {
    QFont font;
    font.setPixelSize(int(pixels));
    font.setBold(bold);
    return font;
}

// A rounded fill behind whatever its layout holds.
class FilterPill : public QWidget {
public:
    FilterPill(QColor fill, double radius, QColor border = Qt::transparent)
        : _fill(std::move(fill)), _border(std::move(border)), _radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Half a pixel inward on each side keeps the 1 px border inside the widget; on the bare
        // rectangle the outer half of the stroke would be clipped.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
        painter.fillPath(path, _fill);
        // The default border is transparent, and then just the fill is drawn.
        if (_border.alpha() > 0) {
            painter.setPen(QPen(_border, 1));
            painter.drawPath(path);
        }
    }

private:
    QColor _fill;
    QColor _border;
    double _radius;
};

QLabel* filterLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A 32 px chip of at most 150 px with the text cut by an ellipsis, in the selected or plain look.
QWidget* filterTextChip(const QString& text, bool selected, const ChatRoomViewConfig& config) {
    const OptionChipLook& look = selected ? config.selectOption : config.unselectOption;
    auto* pill = new FilterPill(look.color, look.radius);
    pill->setFixedHeight(32);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(15, 0, 15, 0);
    const AppTextStyle& style = selected ? config.selectTextStyle : config.unselectTextStyle;
    auto* label = new QLabel(pill);
    style.applyTo(label);
    // 120 px of text and the two 15 px margins make up the 150 px maximum. The style has to be
    // applied first, as the text is measured with the label's font.
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, 150 - 30));
    // The full text stays available to assistive tools when the visible one is cut.
    label->setAccessibleName(text);
    row->addWidget(label);
    pill->setMaximumWidth(150);
    return pill;
}

// A row that scrolls sideways, 60 px high.
QScrollArea* filterSideRow(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(60);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget switches the content's background fill on, so it is switched off after that call;
    // done earlier, it would be undone and the content would paint over the sheet's colour.
    content->setAutoFillBackground(false);
    return scroll;
}

}  // namespace

// Empty pickers make the other constructor fill in its defaults.
StatisticsFilterPage::StatisticsFilterPage(std::shared_ptr<ChatRoom> room, std::optional<StatisticsFilterData> filter,
                                           DialogCloser closer, QWidget* parent)
    : StatisticsFilterPage(std::move(room), std::move(filter), std::move(closer), Pickers{}, parent) {}

// The form reads the member _room, because the parameter has been moved from by then; this needs
// _room to be declared before _form in the class. A null room gives a form with an empty offer, so
// the page still opens.
StatisticsFilterPage::StatisticsFilterPage(std::shared_ptr<ChatRoom> room, std::optional<StatisticsFilterData> filter,
                                           DialogCloser closer, Pickers pickers, QWidget* parent)
    : QWidget(parent),
      _room(std::move(room)),
      _form(_room ? StatisticsFilterForm::offerOf(*_room) : StatisticsFilterForm::Offer{}, std::move(filter)),
      _closer(std::move(closer)),
      _pickers(std::move(pickers)) {
    setObjectName(QStringLiteral("statisticsFilterPage"));
    // Each picker is tested by itself, so a caller may replace one and keep the default of the
    // other.
    if (!_pickers.editText) {
        // The stored function holds the room weakly and so does not prolong its life. Once the
        // room is gone, no editor opens, and a save already offered to an open editor answers
        // false.
        std::weak_ptr<ChatRoom> weakRoom = _room;
        _pickers.editText = [weakRoom](ChargePanelAboveOption option) -> QCoro::Task<std::optional<QString>> {
            const auto room = weakRoom.lock();
            if (!room) {
                co_return std::nullopt;
            }
            auto save = [weakRoom, option](QString text) -> QCoro::Task<bool> {
                const auto saving = weakRoom.lock();
                co_return saving && saving->doEditListValuesItem(option, std::nullopt, text, false);
            };
            QString title = ChargePanelAboveOptionExtension::toSettingTitle(option);
            const auto answer =
                co_await SingleTextEditorUtil::showSingleTextEditorSheet(std::move(title), QString(), std::move(save));
            // Only a submitted text that is not empty counts. A cancelled, closed or empty editor
            // gives none, and addText then leaves the form as it is.
            if (answer && answer->operation == OperationEnum::submit && answer->value && !answer->value->isEmpty()) {
                co_return *answer->value;
            }
            co_return std::nullopt;
        };
    }
    if (!_pickers.pickCurrency) {
        // The currency picker without rates, the ledger's currency on top; any currency may be
        // chosen, the ledger's own too.
        _pickers.pickCurrency = [](QString roomCurrency) -> QCoro::Task<std::optional<QString>> {
            const auto answer = co_await showCurrencyExchangeRatesDialog(std::move(roomCurrency), std::nullopt, false);
            // As with the text editor, anything but a submitted code that is not empty ends as
            // none, and addCurrency then changes nothing.
            if (answer && answer->operation == OperationEnum::submit && answer->value && !answer->value->isEmpty()) {
                co_return *answer->value;
            }
            co_return std::nullopt;
        };
    }
    _build();
}

void StatisticsFilterPage::_build() {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A focusable widget of zero size, so it is not seen; mousePressEvent passes it to
    // closeKeyboard.
    _focusSink = new QWidget(this);
    _focusSink->setFocusPolicy(Qt::StrongFocus);
    _focusSink->setFixedSize(0, 0);

    // The empty half above the form cancels.
    auto* above = new QWidget;
    above->setObjectName(QStringLiteral("filterAbove"));
    _above = TapArea::around(above, {.onTap = [this] { cancel(); }, .queued = true, .backdrop = true});
    column->addWidget(_above);

    auto* sheet = new QWidget(this);
    sheet->setObjectName(QStringLiteral("filterSheet"));
    sheet->setAutoFillBackground(true);
    // The same palette is given to the scroll area's viewport and to the body further down, so no
    // other background shows where the body ends before the viewport does.
    QPalette sheetPalette = sheet->palette();
    sheetPalette.setColor(QPalette::Window, ext.white);
    sheet->setPalette(sheetPalette);
    auto* sheetColumn = new QVBoxLayout(sheet);
    sheetColumn->setContentsMargins(0, 0, 0, 0);
    sheetColumn->setSpacing(0);

    auto* header = new QWidget(sheet);
    header->setObjectName(QStringLiteral("filterHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 6, 6, 6);
    headerRow->addWidget(filterLabel(S::current()->filterTitle(), filterFont(17, true), ext.black06));
    headerRow->addStretch(1);
    headerRow->addWidget(new SharpCloseButton(PaletteColor::c_black80, [this] { cancel(); }, 18));
    sheetColumn->addWidget(header);
    _header = header;

    _scroll = new QScrollArea(sheet);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("filterBody"));
    body->setAutoFillBackground(true);
    body->setPalette(sheetPalette);
    _scroll->viewport()->setAutoFillBackground(true);
    _scroll->viewport()->setPalette(sheetPalette);
    _bodyColumn = new QVBoxLayout(body);
    _bodyColumn->setContentsMargins(12, 12, 12, 12);
    _bodyColumn->setSpacing(0);

    // Wraps an input in a bordered box, with a prefix such as the currency symbol in front if
    // there is one. The input's own frame is switched off because the box draws the border.
    const auto inputBox = [&](QLineEdit* edit, const QString& prefix) {
        auto* box = new FilterPill(Qt::transparent, 4, ext.grayC7);
        box->setFixedHeight(35);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(6, 0, 6, 0);
        row->setSpacing(2);
        if (!prefix.isEmpty()) {
            row->addWidget(filterLabel(prefix, filterFont(15), ext.black06));
        }
        edit->setFrame(false);
        edit->setFont(filterFont(15));
        WidgetStyle::setLook(edit, {.text = ext.black06, .background = QColor(Qt::transparent)});
        row->addWidget(edit, 1);
        return box;
    };
    const QString symbol = _room ? _room->currencySymbol() : QString();
    const auto texts = S::of(this);

    // A 60 px row of inputs under its section label.
    const auto inputRow = [&](const QString& label) {
        _bodyColumn->addWidget(_sectionLabel(label));
        auto* row = new QWidget;
        row->setFixedHeight(60);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        _bodyColumn->addWidget(row);
        return layout;
    };
    // 15 px text, its hint 13 px in grey.
    const auto input = [&ext](const char* name, const QString& text, const QString& hint, bool amount) {
        auto* edit = new FilterInput(text, hint, filterFont(13), ext.gray99);
        edit->setObjectName(QLatin1String(name));
        if (amount) {
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        }
        return edit;
    };
    // The form's texts fill the inputs once, here. From then on the texts go the other way, from
    // the inputs into the form through _readInputs, and a rebuild does not touch the inputs.
    _minMoney = input("filterMinMoney", _form.minMoneyText, texts->chargeMoneyMin(), true);
    _maxMoney = input("filterMaxMoney", _form.maxMoneyText, texts->chargeMoneyMax(), true);
    _desc = input("filterDesc", _form.descText, S::current()->filterMemoHint(), false);
    QHBoxLayout* moneyRow = inputRow(S::current()->filterMoney());
    moneyRow->addWidget(inputBox(_minMoney, symbol), 1);
    moneyRow->addWidget(filterLabel(QStringLiteral("-"), filterFont(15), ext.black06));
    moneyRow->addWidget(inputBox(_maxMoney, symbol), 1);
    inputRow(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::desc))->addWidget(inputBox(_desc, QString()), 1);
    // This stretch has to stay the last item of the column: rebuild inserts the chip sections at
    // count - 1, which is the place just before it. An item added after it would end up below the
    // chips.
    _bodyColumn->addStretch(1);
    _scroll->setWidget(body);
    sheetColumn->addWidget(_scroll, 1);

    auto* bottom = new QWidget(sheet);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 16, 0, 16 + int(DevicePreviewUtil::bottomPanelOffset(this)));
    auto* resetButton = new QPushButton(S::current()->filterReset(), bottom);
    resetButton->setObjectName(QStringLiteral("filterReset"));
    resetButton->setFixedSize(120, 35);
    resetButton->setCursor(Qt::PointingHandCursor);
    WidgetStyle::setLook(resetButton, {.text = ext.black06,
                                       .background = QColor(Qt::transparent),
                                       .border = ext.black06,
                                       .radius = 17,
                                       .fontPixelSize = 15});
    connect(resetButton, &QPushButton::clicked, this, [this] { reset(); });
    // One value shared by all pages, set to true and not changed in this code, so the button stays
    // active whatever is typed. Wrong input is answered by the check in submit instead.
    static Rx<bool> submitActive(true);
    auto* submitButton = new UserFormSubmitButton(
        submitActive, S::current()->filterSubmit(), [this] { submit(); }, 35, 120, bottom);
    submitButton->setObjectName(QStringLiteral("filterSubmit"));
    // Three equal stretches spread the two 120 px buttons evenly over the width.
    bottomRow->addStretch(1);
    bottomRow->addWidget(resetButton);
    bottomRow->addStretch(1);
    bottomRow->addWidget(submitButton);
    bottomRow->addStretch(1);
    sheetColumn->addWidget(bottom);
    _bottom = bottom;
    column->addWidget(sheet, 1);
    // These come last because they use what was made above: rebuild needs the scroll area, the
    // body's column and the memo input, and _splitHeight needs the header and the bottom row.
    rebuild();
    _splitHeight();
}

void StatisticsFilterPage::_splitHeight() {
    // Without this test, a resize arriving before _build has made the upper area would use a null
    // pointer.
    if (_above == nullptr) {
        return;
    }
    // The height left after the header and the buttons is split evenly between the empty area and
    // the scrolling body. With a height of 800, a header of 40 and buttons of 60, 700 is free: 350
    // goes above and 350 to the body. A page too low for both gets 0 above, not a negative height.
    const int free = height() - _header->sizeHint().height() - _bottom->sizeHint().height();
    _above->setFixedHeight(std::max(0, free / 2));
}

void StatisticsFilterPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _splitHeight();
}

// The row is returned without a parent, and the layout it is added to takes it over. The stretch
// pushes the trailing widget, such as an add button, to the right edge.
QWidget* StatisticsFilterPage::_sectionLabel(const QString& text, QWidget* trailing) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 4);
    layout->addWidget(filterLabel(text, filterFont(15), getAppThemeExt(this).black06));
    layout->addStretch(1);
    if (trailing != nullptr) {
        layout->addWidget(trailing);
    }
    return row;
}

std::function<void()> StatisticsFilterPage::_choosing(std::function<void()> tap) {
    // Every choice rebuilds the sections, the chip chosen included: the choice runs once the press or
    // the key on the chip is done.
    return [this, tap = std::move(tap)] {
        // The page is the context object of the queued call, so a call still waiting when the page
        // is destroyed is dropped and does not reach a dead page.
        QMetaObject::invokeMethod(
            this,
            [this, tap] {
                // The typed texts go into the form first, so it matches the screen when the choice
                // is applied. The rebuild has to follow the tap, because the new chips take their
                // look from the changed form.
                _readInputs();
                tap();
                rebuild();
            },
            Qt::QueuedConnection);
    };
}

QWidget* StatisticsFilterPage::_tappable(const QString& section, const QString& key, QWidget* chip,
                                         std::function<void()> tap) {
    QWidget* area = TapArea::around(chip, {.onTap = _choosing(std::move(tap)), .feedback = false});
    // The name is what chip looks up: section and key joined by a colon, as in currency:CNY. Keys
    // should differ within a section, since a lookup returns a single widget.
    area->setObjectName(section + QLatin1Char(':') + key);
    return area;
}

QWidget* StatisticsFilterPage::chip(const QString& section, const QString& text) const {
    // The search is limited to the present _chips. Sections that were replaced but not yet deleted
    // are still in the body, and a search from the page itself could find their chips.
    return _chips != nullptr ? _chips->findChild<QWidget*>(section + QLatin1Char(':') + text) : nullptr;
}

QWidget* StatisticsFilterPage::addButton(const QString& section) const {
    return _chips != nullptr ? _chips->findChild<QWidget*>(QStringLiteral("add:") + section) : nullptr;
}

// The tap is not wrapped in _choosing, because nothing is chosen yet when it comes: addText and
// addCurrency read the inputs and rebuild themselves once their picker has answered.
QWidget* StatisticsFilterPage::_addButton(const QString& section, std::function<void()> onTap) {
    auto* icon = new QLabel;
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("add"), 22, getAppThemeExt(this).black06, devicePixelRatioF()));
    QWidget* button = TapArea::around(icon, {.onTap = std::move(onTap), .radius = 11});
    button->setObjectName(QStringLiteral("add:") + section);
    return button;
}

QWidget* StatisticsFilterPage::_textChips(const QString& section, const QStringList& texts,
                                          const std::optional<QString>& chosen,
                                          const std::function<void(const QString&)>& tap) {
    ChatRoomViewConfig config;
    config.update(this);
    auto* box = new QWidget;
    // Each chip keeps 10 px to its right and 4 px above and below.
    auto* flow = new FlowLayout({.right = 10, .above = 4, .below = 4}, box);
    for (const QString& text : texts) {
        // Both the tap function and the text are copied into the chip, since the references passed
        // in may be gone when the user taps. With nothing chosen the comparison is false for every
        // text, so all chips are plain.
        flow->addWidget(_tappable(section, text, filterTextChip(text, chosen == text, config), [tap, text] { tap(text); }));
    }
    return box;
}

// Serves the member, payer and creator sections alike. The chosen function is asked while the row
// is built, whereas tap is copied into the chips and runs later; whether one or several members
// can be chosen is decided by these two functions, not here.
QWidget* StatisticsFilterPage::_memberChips(const QString& section, const std::function<bool(qint64)>& chosen,
                                            const std::function<void(qint64)>& tap) {
    ChatRoomViewConfig config;
    config.update(this);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (const FamilyResponseMember& member : _form.offer().members) {
        const qint64 id = member.memId();
        // The charge panel's member chip.
        TapArea* chip = makeMemberContainer(config, member, chosen(id),
                                            {.onTap = _choosing([tap, id] { tap(id); }), .feedback = false});
        // makeMemberContainer already returns a tap area, so the chip does not pass through
        // _tappable and gets its name here in the same pattern, with the member's id as the key.
        chip->setObjectName(section + QLatin1Char(':') + QString::number(id));
        layout->addWidget(chip, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    return filterSideRow(row);
}

QWidget* StatisticsFilterPage::_currencyChips() {
    ChatRoomViewConfig config;
    config.update(this);
    auto* box = new QWidget;
    // Currency chips keep 5 px above them.
    auto* flow = new FlowLayout({.right = 10, .above = 5, .below = 4}, box);
    for (const QString& code : _form.currencyChips()) {
        // A code that cannot be turned into a currency is shown as it stands. The chip's name and
        // its tap use the code in both cases, so the label has no influence on the choice.
        const auto currency = ChargeCurrencyExtension::tryCreate(code);
        const QString label = currency ? ChatCurrencyExtension::toSymbolText(*currency) : code;
        flow->addWidget(_tappable(QStringLiteral("currency"), code,
                                  filterTextChip(label, _form.currencySelected(code), config),
                                  [this, code] { _form.tapCurrency(code); }));
    }
    return box;
}

QWidget* StatisticsFilterPage::_locationChips() {
    ChatRoomViewConfig config;
    config.update(this);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    // Read without a test: the form must have an address, and rebuild calls this method only when
    // it does.
    const auto& address = *_form.address();
    // An address without parts still gets a chip that says so; it is added without a tap area and
    // cannot be chosen.
    if (address.isEmpty()) {
        layout->addWidget(filterTextChip(S::current()->filterNoLocation(), false, config), 0, Qt::AlignVCenter);
    }
    for (int i = 0; i < address.size(); ++i) {
        // The entry's first part names the chip and its second part is the text shown. The tap
        // passes the index, because the form chooses all parts up to the one tapped.
        layout->addWidget(_tappable(QStringLiteral("location"), address[i].first,
                                    filterTextChip(address[i].second, _form.addressSelected(i), config),
                                    [this, i] { _form.tapAddress(i); }),
                          0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    return filterSideRow(row);
}

QWidget* StatisticsFilterPage::_categories() {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);
    // The fallback colour matters just for a kind that has no colour of its own: with no kind
    // chosen, bigCategories is empty and no line is drawn.
    const QColor kindColour = getChargeColor(_form.chargeKind()).value_or(ext.green);
    // A big category's icon in its light round box.
    const auto bigIcon = [](const ChargeResponseCategoryItem& item) -> QWidget* {
        return buildChargeCategoryIcon(item.iconUrl().value_or(QString()), {ChargeKind::none, std::nullopt, 24});
    };
    // A small category's icon: white on a circle of the kind's colour when chosen, else grey on a
    // light circle.
    const auto smallIcon = [&](const ChargeResponseCategoryItem& item, bool chosen) -> QWidget* {
        const QString url = item.iconUrl().value_or(QString());
        QWidget* icon = nullptr;
        if (chosen) {
            icon = buildChargeCategoryIcon(url, {_form.chargeKind(), std::nullopt, 32});
        } else {
            auto* circle = new FilterPill(ext.grayED, 16);
            circle->setFixedSize(32, 32);
            // The picture is placed on the circle without a layout, as both are fixed at 32 px.
            // Its radius of 16 cuts it to the same round shape, and the circle is its parent and
            // deletes it.
            UrlImageOptions picture;
            picture.url = url;
            picture.color = ext.gray99;
            picture.width = 32;
            picture.height = 32;
            picture.radius = 16;
            picture.fit = BoxFit::cover;
            picture.cacheDays = ChargeCategoryIcon::cacheDays;
            picture.showProgress = false;
            (new UrlImage(picture, circle))->setGeometry(0, 0, 32, 32);
            icon = circle;
        }
        icon->setObjectName(QStringLiteral("categoryIcon"));
        return icon;
    };
    for (const ChargeResponseCategoryItem& big : _form.bigCategories()) {
        // Compared by key, as the form does it, because the chosen item may be a copy from the
        // opening filter and not the one in this tree.
        const bool bigChosen = _form.categoryBig() && _form.categoryBig()->categoryKey() == big.categoryKey();
        auto* line = new QWidget;
        auto* lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(0, 0, 0, 0);
        lineRow->setSpacing(8);
        lineRow->addWidget(bigIcon(big));
        lineRow->addWidget(filterLabel(ChargeResponseCategoryItemExtension::getCategoryName(big), filterFont(14, true),
                                       bigChosen ? kindColour : ext.black06));
        lineRow->addStretch(1);
        line->setFixedHeight(24);
        // The item is captured by value: the list being looped over is a temporary and is gone
        // when the tap comes. An item without a key is named with an empty one.
        column->addWidget(_tappable(QStringLiteral("categoryBig"), big.categoryKey().value_or(QString()), line,
                                    [this, big] { _form.tapCategoryBig(big); }));
        column->addSpacing(16);
        auto* smalls = new QWidget;
        auto* smallRow = new QHBoxLayout(smalls);
        smallRow->setContentsMargins(0, 0, 0, 0);
        smallRow->setSpacing(16);
        // value_or gives back a list of its own, which lives until the loop ends. A big category
        // without children gets an empty row.
        for (const ChargeResponseCategoryItem& small : big.children().value_or(ImmutableList<ChargeResponseCategoryItem>{})) {
            const bool chosen = _form.category() && _form.category()->categoryKey() == small.categoryKey();
            auto* cell = new QWidget;
            cell->setFixedWidth(50);
            auto* cellColumn = new QVBoxLayout(cell);
            cellColumn->setContentsMargins(0, 0, 0, 0);
            cellColumn->setSpacing(2);
            cellColumn->addWidget(smallIcon(small, chosen), 0, Qt::AlignHCenter);
            auto* name = filterLabel(QString(), filterFont(12), ext.gray99);
            name->setFixedSize(50, 22);
            name->setAlignment(Qt::AlignCenter);
            name->setText(name->fontMetrics().elidedText(ChargeResponseCategoryItemExtension::getCategoryName(small),
                                                         Qt::ElideRight, 50));
            cellColumn->addWidget(name);
            // The tap carries the big category along with the small one, since the form sets both
            // together. A small category can thus be tapped without choosing its big one first.
            smallRow->addWidget(_tappable(QStringLiteral("category"), small.categoryKey().value_or(QString()), cell,
                                          [this, small, big] { _form.tapCategory(small, big); }));
        }
        smallRow->addStretch(1);
        auto* scroll = filterSideRow(smalls);
        // Replaces the 60 px set by filterSideRow. A cell takes 32 px for the icon, 2 px of
        // spacing and 22 px for the name, 56 px together.
        scroll->setFixedHeight(62);
        column->addWidget(scroll);
        column->addSpacing(20);
    }
    return box;
}

// Builds the chip sections from the form's present state, so code that changes the form has to
// call this afterwards or the chips show the former choices. The method does not read the inputs;
// callers that need their texts do that first.
void StatisticsFilterPage::rebuild() {
    // A chip chosen by the keys makes the sections anew: the keys stay on the chip in its place, and
    // the sheet stays where it was scrolled to.
    const KeyPlace keys = KeyPlace::in(this);
    // Read before the old sections go, because the bar's range, and with it its value, may shrink
    // along with the body.
    const int scrolled = _scroll->verticalScrollBar() ? _scroll->verticalScrollBar()->value() : 0;
    if (_chips != nullptr) {
        // A hidden widget takes no room in the layout, so the old sections disappear at once.
        // Their deletion waits for the event loop, as an event of one of their chips may still be
        // under way.
        _chips->hide();
        _chips->deleteLater();
    }
    _chips = new QWidget;
    auto* column = new QVBoxLayout(_chips);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto label = [](ChargePanelAboveOption option) { return ChargePanelAboveOptionExtension::toName(option); };

    column->addWidget(_sectionLabel(label(ChargePanelAboveOption::member)));
    column->addWidget(_memberChips(
        QStringLiteral("member"), [this](qint64 id) { return _form.members().contains(id); },
        [this](qint64 id) { _form.tapMember(id); }));

    column->addWidget(_sectionLabel(label(ChargePanelAboveOption::shop),
                                    _addButton(QStringLiteral("shop"), [this] { addText(ChargePanelAboveOption::shop); })));
    column->addWidget(_textChips(QStringLiteral("shop"), _form.shopChips(), _form.shop(),
                                 [this](const QString& text) { _form.tapShop(text); }));

    column->addWidget(_sectionLabel(label(ChargePanelAboveOption::project),
                                    _addButton(QStringLiteral("project"), [this] { addText(ChargePanelAboveOption::project); })));
    column->addWidget(_textChips(QStringLiteral("project"), _form.projectChips(), _form.project(),
                                 [this](const QString& text) { _form.tapProject(text); }));

    column->addWidget(_sectionLabel(label(ChargePanelAboveOption::currency), _addButton(QStringLiteral("currency"), [this] { addCurrency(); })));
    column->addWidget(_currencyChips());

    if (_form.address()) {
        column->addWidget(_sectionLabel(label(ChargePanelAboveOption::location)));
        column->addWidget(_locationChips());
    }

    column->addWidget(_sectionLabel(label(ChargePanelAboveOption::cashier)));
    column->addWidget(_memberChips(
        QStringLiteral("cashier"), [this](qint64 id) { return _form.cashierId() == id; },
        [this](qint64 id) { _form.tapCashier(id); }));

    column->addWidget(_sectionLabel(S::of(this)->chargeCreator()));
    column->addWidget(_memberChips(
        QStringLiteral("creator"), [this](qint64 id) { return _form.creatorId() == id; },
        [this](qint64 id) { _form.tapCreator(id); }));

    auto* kinds = new QWidget;
    auto* kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(0, 0, 0, 0);
    kindRow->setSpacing(0);
    for (const ChargeKind kind : {ChargeKind::expense, ChargeKind::income}) {
        // The kind chip is a button: it takes the click and the keys itself, so the choice is its own.
        QWidget* item = buildChargeKindItem(kind, _form.chargeKind() == kind,
                                            _choosing([this, kind] { _form.tapKind(kind); }),
                                            kind == ChargeKind::expense ? 12 : 0);
        // Named in the pattern of the tappable chips, so chip finds it under the section kind.
        item->setObjectName(QStringLiteral("kind:") + enumName(kind));
        kindRow->addWidget(item);
    }
    column->addWidget(_sectionLabel(S::of(this)->chargeCategory(), kinds));
    column->addWidget(_categories());

    // The inputs stay (they keep focus and what is typed); the chip sections come after them.
    _bodyColumn->insertWidget(_bodyColumn->count() - 1, _chips);
    // Read from the top: the chips follow the memo, before the sheet's Reset and Submit.
    KeyPlace::followInTabOrder(_desc, _chips);
    // Comes after the new chips have been inserted and put in the tab order, so that there is a
    // chip for the keys to return to.
    keys.restore();
    if (_scroll->verticalScrollBar()) {
        // The body is given its new size right away. Otherwise the bar could still have the range
        // of the body without chips, and setValue cuts to the range: 400 would become 250 if the
        // maximum were still 250.
        _scroll->widget()->adjustSize();
        _scroll->verticalScrollBar()->setValue(scrolled);
    }
}

// Copies the typed texts into the form. It runs before a queued choice, after a picker's answer
// and at the start of submit; reset and cancel do without it because their results do not depend
// on what is typed.
void StatisticsFilterPage::_readInputs() {
    _form.minMoneyText = _minMoney->text();
    _form.maxMoneyText = _maxMoney->text();
    _form.descText = _desc->text();
}

// Meant for shop and project: an option other than shop is stored as a project.
void StatisticsFilterPage::addText(ChargePanelAboveOption option) {
    // The lambda captures nothing and takes its values as parameters, because the coroutine keeps
    // parameters in its own frame. Captures would live in the lambda, which is gone when addText
    // returns while the picker is still open.
    auto run = [](QPointer<StatisticsFilterPage> self, ChargePanelAboveOption option) -> QCoro::Task<void> {
        const auto text = co_await self->_pickers.editText(option);
        // The page may have been destroyed during the wait, so the guarded pointer is tested
        // before a member is used.
        if (!self || !text || text->isEmpty()) {
            co_return;
        }
        self->_readInputs();
        if (option == ChargePanelAboveOption::shop) {
            self->_form.addShop(*text);
        } else {
            self->_form.addProject(*text);
        }
        self->rebuild();
    };
    startGuarded(run(QPointer(this), option), QStringLiteral("filter add text"));
}

void StatisticsFilterPage::addCurrency() {
    auto run = [](QPointer<StatisticsFilterPage> self) -> QCoro::Task<void> {
        // The picker is given a currency to start from, so a ledger without a code, or a page
        // without a room, falls back to CNY.
        const QString roomCurrency =
            self->_form.offer().roomCurrency.isEmpty() ? QStringLiteral("CNY") : self->_form.offer().roomCurrency;
        const auto code = co_await self->_pickers.pickCurrency(roomCurrency);
        if (!self || !code || code->isEmpty()) {
            co_return;
        }
        // Read after the wait, so the form gets the texts as they are when the picker has
        // answered.
        self->_readInputs();
        self->_form.addCurrency(*code);
        self->rebuild();
    };
    startGuarded(run(QPointer(this)), QStringLiteral("filter add currency"));
}

// Reads the inputs, builds the filter, checks it and closes, in that order. A filter that fails
// the check leaves the dialog open with all choices in place, so the user can correct them. With
// no condition left there is nothing to check, and the answer is a submit without a value, as from
// reset.
void StatisticsFilterPage::submit() {
    _readInputs();
    const std::optional<StatisticsFilterData> filter = _form.build();
    QString parameters;
    if (filter) {
        const nlohmann::ordered_json map = StatisticsFilterDataExtension::toServerMap(*filter);
        // Gathered for the log line alone: one line per request parameter, with its value written
        // as JSON.
        for (const auto& [key, value] : map.items()) {
            parameters += QString::fromStdString(key) + QStringLiteral(": ") + QString::fromStdString(value.dump()) +
                          QStringLiteral("\r\n");
        }
    }
    Log::d(QStringLiteral("FilterStateData:\r\n") + parameters);
    if (filter) {
        if (const auto problem = StatisticsFilterDataExtension::checkValue(*filter)) {
            // Told once, as a warning (which is also logged).
            ToastUtils::waring(*problem);
            return;
        }
    }
    _finish({OperationEnum::submit, filter});
}

void StatisticsFilterPage::reset() {
    // A submit without a value means that no condition is left. The form itself is not cleared, as
    // the dialog closes with this answer.
    _finish({OperationEnum::submit, std::nullopt});
}

void StatisticsFilterPage::cancel() {
    // Hands back the filter the page was opened with, so the choices made since then have no
    // effect.
    _finish({OperationEnum::cancel, _form.inFilter()});
}

void StatisticsFilterPage::_finish(OperationValue<StatisticsFilterData> value) {
    // Copied before the next line moves the value into the closer; in the other order the page
    // would keep a moved-from result.
    _result = value;
    _closer.close(QVariant::fromValue(std::move(value)));
}

void StatisticsFilterPage::mousePressEvent(QMouseEvent* event) {
    // A tap that no control takes hides the keyboard.
    InputUtil::closeKeyboard(this, _focusSink);
    QWidget::mousePressEvent(event);
}

void StatisticsFilterPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Chips take their texts and colours when they are built, so a new palette or language needs
    // new ones. The null test skips events that arrive before the first rebuild.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) && _chips != nullptr) {
        rebuild();
    }
}

// Both arguments are taken by value, so the coroutine keeps them while the dialog is open. The
// builder holds copies of its own and makes the page when the dialog asks for its content.
QCoro::Task<std::optional<OperationValue<StatisticsFilterData>>> showStatisticsFilterDialog(
    std::shared_ptr<ChatRoom> room, std::optional<StatisticsFilterData> filter) {
    BottomDialogOptions options;
    options.name = QStringLiteral("StatisticsFilterDialog");
    options.initialRateSize = 1.0;
    DialogContentBuilder builder = [room, filter](const DialogContext& context) -> QWidget* {
        return new StatisticsFilterPage(room, filter, context.closer, context.parent);
    };
    const QVariant result = co_await showBottomDialog(std::move(builder), std::move(options));
    // Unpacks the value that _finish put into the QVariant, so the type named here has to be the
    // one packed there.
    co_return operationValueOf<StatisticsFilterData>(result);
}
