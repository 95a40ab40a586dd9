/*
 * Turns the charge in _message into the labelled rows of the page's column. _buildRows reads the
 * charge and the ledger's room in display order, has a builder make each value widget and passes
 * label and value to _addRow, which lays out the line and records it in _rows; the category and
 * amount lines at the top record themselves. Whether a value is a link or plain text depends on
 * _canGoFilter and on a filter being given for it, and a tap on a link ends in gotoFilteredList.
 * The code here appends to _rows and sets _map but clears neither, so a rebuild has to start with
 * both reset and with _card in place as the lines' parent.
 */
#include "app/page/charge/detail/charge_details_page.h"

#include "app/core/controller/user_controller.h"
#include "app/core/model/chat/chat_room_directory.h"
#include "app/core/model/chat/chat_room_info.h"
#include "app/core/network_api/charge/charge_currency.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/charge/detail/charge_detail_rules.h"
#include "app/page/charge/detail/charge_detail_views.h"
#include "app/page/chat_room/view/chat_charge_card_layout.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "app/utils/location/map_links.h"
#include "app/utils/time_zone/time_zone_util.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "app/page/widgets/fitted_name_label.h"
#include "app/page/widgets/member_icon_view.h"
#include "app/page/widgets/weather_widget.h"
#include "common/ui/medias/gallery/hero_widget.h"
#include "common/ui/medias/gallery/image_gallery.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/flow_layout.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/clipboard/clipboard_util.h"
#include "common/utils/convert/string_extension.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/theme/scalable_font_size.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/tablet/window_size_follower.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// The labelled rows of a charge's detail page.

namespace {

// Opens the place in a map the user chooses; an application that did not open is told.
QCoro::Task<void> chargeDetailsOpenMap(LocationResult location, QString name) {
    // Place and name are taken by value because the coroutine can still be suspended here after
    // the tap handler that started it has returned; references would dangle by then.
    const MapOpenResult opened = co_await MapLinks::gotoMap(std::move(location), std::move(name));
    if (!opened) {
        const QString text = MapLinks::errorText(opened.error());
        // An error with an empty text is one the user is not told about.
        if (!text.isEmpty()) {
            ToastUtils::toast(text);
        }
    }
}

// The map picture as wide as the value column lets it be, up to the picture's own width, and always
// half as high as wide: a narrow window shows the whole picture smaller rather than a part of it.
class DetailMapBox : public QWidget {
public:
    // Takes the map over as its child. The width of `most` must not be zero, since heightForWidth
    // divides by it.
    DetailMapBox(UrlImage* map, QSize most) : _map(map), _most(most) {
        map->setParent(this);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override { return _most; }
    // A zero minimum lets the layout make the box narrower than the picture's own width; the
    // height then follows from heightForWidth.
    QSize minimumSizeHint() const override { return {0, 0}; }
    bool hasHeightForWidth() const override { return true; }
    // With a 400 x 200 picture, a width of 300 gives 300 * 200 / 400 = 150, and a width of 500 is
    // first cut to 400 and gives 200. The multiplication has to come first: in whole numbers 200 /
    // 400 would be 0.
    int heightForWidth(int width) const override { return std::min(width, _most.width()) * _most.height() / _most.width(); }

protected:
    // The height comes from the width and not from the box, so the picture keeps its shape even
    // when the layout gives the box another height. In a box wider than the picture it stands at
    // the left and the rest stays empty.
    void resizeEvent(QResizeEvent*) override {
        const int width = std::min(this->width(), _most.width());
        _map->setGeometry(0, 0, width, heightForWidth(width));
    }

private:
    UrlImage* _map;
    QSize _most;
};

// A member: icon, 6 px, the name and 12 px. The name shrinks (down to 4 px) before it is cut,
// within a third of the window and what the box it stands in leaves after icon and gaps; it is
// fitted again whenever that box or the window changes width.
class DetailMemberChip : public QWidget {
public:
    // `fallbackWidth` stands in for the width of the surrounding box as long as the chip has no
    // parent or the parent has no width yet. The window follower covers changes of the window;
    // changes of the box come through the event filter.
    DetailMemberChip(FittedNameLabel* label, int iconSize, int fallbackWidth)
        : _label(label), _iconSize(iconSize), _fallbackWidth(fallbackWidth) {
        WindowSizeFollower::follow(this, [this](QSize) { fit(); });
    }

    // The 20 covers the 6 px after the icon and the 12 px after the name, with 2 px to spare. With
    // a window of 360, a box of 230 and an icon of 14 the name gets min(120, 196) = 120; in a box
    // of 90 it gets min(120, 56) = 56. A box narrower than icon and gaps would give a negative
    // width, which becomes 0.
    void fit() {
        const int window = screenSizeOf(this).width();
        const QWidget* box = parentWidget();
        const int available = box != nullptr && box->width() > 0 ? box->contentsRect().width() : _fallbackWidth;
        _label->fitWithin(std::max(0, std::min(window / 3, available - 20 - _iconSize)));
    }

protected:
    // Moves the resize filter along with the parent. ParentAboutToChange arrives while
    // parentWidget() is still the old box, the last moment to take the filter off it; ParentChange
    // arrives when it is the new one. _memberChip makes the chip without a parent, so its first
    // box is picked up here as well.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ParentAboutToChange && parentWidget() != nullptr) {
            parentWidget()->removeEventFilter(this);
        } else if (event->type() == QEvent::ParentChange && parentWidget() != nullptr) {
            parentWidget()->installEventFilter(this);
            fit();
        }
        return QWidget::event(event);
    }
    // The box already has its new width when its Resize event is delivered, so fit() measures the
    // right value. Returning false lets the box go on to handle the event itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            fit();
        }
        return false;
    }

private:
    FittedNameLabel* _label;
    int _iconSize;
    int _fallbackWidth;
};

}  // namespace

// The filter is used twice: _valueText makes the link from it, and the recorded row keeps it. The
// row keeps it in the sheet form too, so a filter in _rows does not mean that the value can be
// tapped.
void ChargeDetailsPage::_addTextRow(QVBoxLayout* column, const QString& label, const QString& text,
                                    const StatisticsFilterData& filter) {
    _addRow(column, label, _valueText(text, filter), filter);
}

// Takes over `value`, which the builders return without a parent; it then lives and dies with the
// line. The gap between rows is the line's own bottom margin of 10 px, and the label is held at
// the top so that it stays beside the first line of a value that wraps.
void ChargeDetailsPage::_addRow(QVBoxLayout* column, const QString& label, QWidget* value,
                                std::optional<StatisticsFilterData> filter) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* line = new QWidget(_card);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 10);
    row->setSpacing(0);
    QLabel* name = detailLabel(label, ext.f_13_gray99(), line);
    name->setFixedWidth(kLabelWidth);
    name->setMinimumHeight(22);
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(name, 0, Qt::AlignTop);
    value->setParent(line);
    // A value of a fixed width (the pictures, the map) stands at the column's start: left to the
    // layout it would sit centred in the row's free space, and the label with it.
    const bool fixedWidth = value->maximumWidth() < QWIDGETSIZE_MAX;
    // Two pictures come as a widget fixed at 2 * 64 = 128 px, so they are aligned left at that
    // width. A scrolling strip has just its height fixed and gets the whole value column.
    row->addWidget(value, 1, fixedWidth ? Qt::AlignLeft : Qt::Alignment());
    column->addWidget(line);
    // The entry holds a bare pointer, as the line owns the value: it is good for as long as the
    // line exists. Entries follow the order in which the rows are shown.
    _rows.append(Row{label, value, std::move(filter)});
}

// Returns either a tap area around a blue label or the label itself, so a caller that needs the
// label has to allow for both, as _locationValue does. Plain text can be selected with the mouse;
// a link cannot, its press belongs to the tap.
QWidget* ChargeDetailsPage::_valueText(const QString& text, const std::optional<StatisticsFilterData>& filter) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    if (_canGoFilter && filter) {
        auto* link = new QLabel(text);
        ext.fs_13_blue().applyTo(link);
        link->setWordWrap(true);
        // The filter is copied into the handler because the parameter refers to the caller's
        // value, which is gone by the time of a tap.
        return detailTapArea(link, [this, filter = *filter] { gotoFilteredList(filter); });
    }
    QLabel* label = detailLabel(text, ext.fs_13_black06());
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Whether `onTap` is set decides three things: the scaled font size, the blue link colour in place
// of `colour`, and the tap area around the name. A member the room does not know, or one without a
// name, is shown by its id, and an unknown one has no icon.
QWidget* ChargeDetailsPage::_memberChip(qint64 memberId, int iconSize, int pointSize, const QColor& colour,
                                        std::function<void()> onTap) {
    const auto member = _room ? _room->getMember(memberId) : std::nullopt;
    const QString name = member && member->name() ? *member->name() : QString::number(memberId);
    // A tappable chip's text follows the user's font scaling.
    const double pixelSize = onTap ? pointSize * ScalableFontSize::scalingFactorValue() : pointSize;
    auto* label = new FittedNameLabel(name, onTap ? getAppThemeExt(this).blue : colour, pixelSize);
    // Before it stands in a box: the value column the page would give it (its 12 px at either side,
    // the card's 12 px inside them, and the label column).
    const int page = isVisible() ? width() : screenSizeOf(this).width();
    // On a page 600 px wide the fallback is 600 - 48 - 80 = 472. While the page is hidden its own
    // width may not have been laid out yet, so the window's width is used instead.
    auto* chip = new DetailMemberChip(label, iconSize, page - 4 * 12 - kLabelWidth);
    auto* row = new QHBoxLayout(chip);
    // The space after the name is part of the chip, so chips that follow one another in the flow
    // are kept apart by it.
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(6);
    if (member) {
        row->addWidget(getIconWidget(*member, std::nullopt, iconSize, chip));
    }
    // `onTap` is moved away here, so the checks that depend on it have to stand above this line.
    row->addWidget(onTap ? detailTapArea(label, std::move(onTap)) : label);
    // Gives the name a first width from the fallback; the chip fits itself again once the flow's
    // box takes it in.
    chip->fit();
    return chip;
}

// An empty list gives an empty box, so the row keeps its label without a value. Without a filter
// function, or in the sheet form, the chips are plain.
QWidget* ChargeDetailsPage::_memberChips(const QList<qint64>& ids,
                                         const std::function<StatisticsFilterData(qint64)>& filter) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    // The chips follow one another after the label and wrap onto further lines.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("detailMemberChips"));
    auto* flow = new FlowLayout({.betweenLines = 4}, box);
    for (const qint64 id : ids) {
        std::function<void()> onTap;
        if (_canGoFilter && filter) {
            // The filter is built now and stored by value, as `filter` is a reference that does
            // not outlive this call.
            onTap = [this, f = filter(id)] { gotoFilteredList(f); };
        }
        flow->addWidget(_memberChip(id, 14, 13, ext.black06, std::move(onTap)));
    }
    return box;
}

// Stacks the address parts in one line above the map picture. Either may be missing: no entries
// leave the line without parts, and without a map address there is no picture and _map is left as
// it was.
QWidget* ChargeDetailsPage::_locationValue(const LocationResult& location, ChargeKind kind) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* parts = new QWidget(box);
    auto* partsRow = new QHBoxLayout(parts);
    partsRow->setContentsMargins(0, 0, 0, 0);
    partsRow->setSpacing(6);
    const LocationResultExtension::Entries entries = LocationResultExtension::getMapEntries(location);
    for (int i = 0; i < entries.size(); ++i) {
        // A part filters by the address up to it: the city lists the country's, province's and city's.
        nlohmann::ordered_json map = nlohmann::ordered_json::object();
        // The object is built afresh from the first entry for each part: with three entries the
        // first part carries entry 0, the second 0 and 1, the third all three.
        for (int j = 0; j <= i; ++j) {
            map[entries[j].first.toStdString()] = entries[j].second.toStdString();
        }
        // When the entries do not make a location the part gets no filter, and _valueText returns
        // plain text for it in list mode too.
        const auto upTo = LocationResult::fromCache(map);
        std::optional<StatisticsFilterData> filter;
        if (upTo) {
            filter = StatisticsFilterData([&](StatisticsFilterDataBuilder& b) { b.chargeLocation() = *upTo; });
        }
        // The parts are in the link colour in both forms of the page; only the list mode filters by
        // them. In the sheet they are text: only the map picture answers a tap there.
        QWidget* part = _valueText(entries[i].second, filter);
        // The cast succeeds when _valueText returned the bare label, which then still needs the
        // link colour. When it fails the label is a child of the tap area and is already blue.
        // Wrapping, which _valueText turns on, is turned off again in both cases because the parts
        // stand side by side.
        auto* text = qobject_cast<QLabel*>(part);
        if (text != nullptr) {
            ext.fs_13_blue().applyTo(text);
        }
        (text != nullptr ? text : part->findChild<QLabel*>())->setWordWrap(false);
        partsRow->addWidget(part);
    }
    if (location.altitude()) {
        // The altitude is shown in whole metres: 12.6 becomes "13m".
        const QString altitude = QString::number(*location.altitude(), 'f', 0) + QStringLiteral("m");
        // The translated text marks the place with "%s", which QString::arg does not know, hence
        // the replace; it works on a copy because replace changes the string in place.
        partsRow->addWidget(detailLabel(QString(S::current()->detailAltitude()).replace(QStringLiteral("%s"), altitude),
                                        ext.fs_13_black06(), parts));
    }
    partsRow->addStretch(1);
    column->addWidget(parts);
    if (const auto url = ChargeDetailRules::staticMapUrl(ChargeDetailRules::staticMapRoot(), ext.isDark, kind,
                                                         location)) {
        UrlImageOptions options;
        options.url = url->toString(QUrl::FullyEncoded);
        options.radius = 4;
        options.fit = BoxFit::cover;
        // _map keeps a pointer for mapPicture(), while the box made below owns the picture.
        _map = new UrlImage(options);
        // The picture opens a map, in both forms of the page, named by the charge's short text on
        // one line.
        const auto charge = _message ? _message->chargeItem() : std::nullopt;
        QString name =
            charge ? StringExtension::singleLineText(ChatMessageChargeItemExtension::getShortText(*charge, _room.get()))
                   : QString();
        // The handler keeps its own location and name and passes copies on at each tap, so the
        // picture can be tapped again and does not depend on _message still being the same.
        QWidget* map = detailTapArea(new DetailMapBox(_map, QSize(kMapWidth, kMapHeight)), [location, name = std::move(name)] {
            startGuarded(chargeDetailsOpenMap(location, name), QStringLiteral("charge detail map"));
        });
        map->setObjectName(QStringLiteral("detailMap"));
        column->addWidget(map);
    }
    return box;
}

// The charge must have its picture list, as it is dereferenced at once; _buildRows calls this for
// a list that is present and not empty.
QWidget* ChargeDetailsPage::_picturesRow(const ChatMessageChargeItem& charge) {
    // Stored pictures are web addresses; anything else is never read from the disk here: an entry
    // shows its thumbnail, else itself, and one with neither on the web is left out.
    std::vector<QString> images;
    std::vector<std::optional<QString>> thumbs;
    const auto& stored = *charge.chargeImages();
    const auto& storedThumbs = charge.chargeThumbImages();
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // Thumbnails belong to pictures by position, and their list may be missing or shorter:
        // with three pictures and one thumbnail, the second and third have none.
        std::optional<QString> thumb =
            storedThumbs && i < storedThumbs->size() ? (*storedThumbs)[i] : std::optional<QString>();
        if (thumb && !isHttpUri(*thumb)) {
            thumb.reset();
        }
        // Runs after the thumbnail was checked, so a picture that is not on the web is still kept
        // when its thumbnail is.
        if (!thumb && !isHttpUri(stored[i])) {
            continue;
        }
        // Both lists grow together, which keeps them matched by position. Once an entry was left
        // out, these positions differ from those in the stored list; from here on an index means a
        // position in `images`.
        images.push_back(stored[i]);
        thumbs.push_back(thumb);
    }
    // The gallery gets the full pictures (and the videos themselves); the row shows their thumbnails.
    ImageItemList gallery;
    for (const QString& image : images) {
        gallery.add(std::make_shared<ImageItem>(image, std::nullopt, QString()));
    }
    // Laid out as the room's card lays its pictures out: 60 px tiles 4 px apart, scrolling sideways
    // above two pictures.
    ChatRoomViewConfig config;
    config.update(this);
    const int count = int(images.size());
    // Each tile counts with its gap, the last one too: three pictures make 3 * 64 = 192 px.
    const double natural = count * (kThumbSize + kThumbGap);
    const RowBlock block =
        buildChargeImagesRow(config, ImmutableList<QString>(images), ImmutableList<std::optional<QString>>(thumbs),
                             natural, ChargeImagesOptions{.canViewDetail = true, .maxWidth = std::nullopt});
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("chargePictures"));
    content->setFixedSize(int(natural), kThumbSize);
    for (const ChargeImageTile& found : chargeImageTiles(block)) {
        auto* tile = new QWidget;
        tile->setFixedSize(kThumbSize, kThumbSize);
        UrlImageOptions options;
        options.url = found.picture;
        options.width = kThumbSize;
        options.height = kThumbSize;
        options.radius = 8;
        options.fit = BoxFit::cover;
        auto* picture = new UrlImage(options, tile);
        picture->setGeometry(0, 0, kThumbSize, kThumbSize);
        // Made after the picture, the mark lies above it, as later children are stacked on top.
        if (found.videoMark) {
            UrlImageOptions markOptions;
            markOptions.url = QStringLiteral("assets/images/video_icon.png");
            markOptions.width = found.videoMark->width();
            markOptions.height = found.videoMark->height();
            auto* mark = new UrlImage(markOptions, tile);
            mark->setObjectName(QStringLiteral("videoMark"));
            mark->setGeometry(found.videoMark->toRect());
        }
        // The same index names the hero and picks the picture in the gallery, so `gallery` has to
        // keep the order of `images`.
        const int index = found.index;
        auto* hero = new HeroWidget(tile, HeroWidget::imageTag(index));
        // Each tile's handler holds its own copy of the gallery list, since the local one ends
        // with this method.
        QWidget* tap = detailTapArea(hero, [gallery, index] { gotoImageGallery(gallery, index); });
        tap->setParent(content);
        tap->setGeometry(found.rect.toRect());
    }
    // A block without strips needs no scrolling, so the fixed-size content itself is the value.
    if (block.strips.empty()) {
        return content;
    }
    auto* strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("chargePicturesStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content keeps its full width instead of being fitted to the viewport; that is what
    // leaves something to scroll.
    strip->setWidgetResizable(false);
    strip->viewport()->setAutoFillBackground(false);
    strip->setWidget(content);
    // setWidget fills the content with the window colour: the card shows between the tiles.
    content->setAutoFillBackground(false);
    // The scroll bar's height is added below the tiles, so that the bar does not take its space
    // from them: a bar of 14 px gives 60 + 14 = 74. The space stays reserved when the bar is not
    // shown.
    strip->setFixedHeight(kThumbSize + strip->horizontalScrollBar()->sizeHint().height());
    return strip;
}

// Builds the rows from top to bottom. Without a message the fixed rows still appear, with "-" or
// an empty value, while rows for optional details are left out; so each use of `charge`, `room`
// and `detail` has to allow for their absence.
void ChargeDetailsPage::_buildRows(QVBoxLayout* column) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    const ChatRoomInfo* room = _room.get();
    const auto charge = _message ? _message->chargeItem() : std::nullopt;
    const auto detail = room ? room->familyDetail() : std::nullopt;
    // Read once, so that the charge time, the time zone row and the time of recording are all
    // worked out against the same offset.
    const int deviceOffset = _deviceOffsetMinutes();
    using Filter = StatisticsFilterData;
    using FilterBuilder = StatisticsFilterDataBuilder;

    // 1: the category, centred under its icon colour.
    {
        auto* header = new QWidget;
        header->setFixedHeight(24);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addStretch(1);
        std::optional<Filter> filter;
        QString name = QStringLiteral("-");
        if (charge) {
            QString icon = ChatMessageChargeItemExtension::getChargeIconUrl(*charge, _familyId);
            if (icon.isEmpty()) {
                icon = ChatRoomDirectory::kDefaultCategoryIcon;
            }
            row->addWidget(buildChargeCategoryIcon(icon, {charge->chargeKind(), std::nullopt, 24}));
            name = ChatMessageChargeItemExtension::getCategoryName(*charge, room);
            filter = Filter([&](FilterBuilder& b) {
                b.categoryKey() = charge->categoryKey();
                // The key is enough for a filter; the category itself is added when the room is
                // there to look it up.
                if (room) {
                    b.category() = room->findCategory(charge->categoryKey());
                }
            });
        }
        row->addWidget(_valueText(name, filter));
        row->addStretch(1);
        column->addWidget(header);
        // The top rows have no label and are told apart by their order: the category, the amount,
        // then the converted amount if there is one. A row added between them shifts what a lookup
        // by occurrence finds.
        _rows.append(Row{QString(), header, filter});
        column->addSpacing(20);
    }

    // 2 and 3: the amount, and a foreign amount's value in the ledger's currency.
    {
        const bool foreign = charge && charge->foreignCurrency();
        const bool deleted = isServerDeleted();
        const bool income = charge && charge->chargeKind() == ChargeKind::income;
        // Income amounts are in the theme's income colour, the same amber in both brightnesses.
        const auto incomeLook = [&ext](AppTextStyle style) {
            style.color = ext.incomeYellow;
            return style;
        };
        // The deleted look is tested first, so a deleted income charge shows as deleted and not in
        // the income colour.
        QLabel* amount = detailLabel(
            charge ? ChatMessageChargeItemExtension::getChargeMoneyFullText(*charge, room, foreign, !foreign)
                   : QStringLiteral("-"),
            deleted ? ext.f_b_28_black06_deleted() : income ? incomeLook(ext.f_b_28_black06()) : ext.f_b_28_black06());
        amount->setAlignment(Qt::AlignCenter);
        amount->setMinimumHeight(44);
        column->addWidget(amount);
        _rows.append(Row{QString(), amount, std::nullopt});
        // chargeMoney() is already the value in the ledger's currency, so nothing is converted
        // here. Without a room the currency is left to the defaults of the options.
        if (foreign) {
            MoneyTextOptions options;
            if (room) {
                options.currency = room->currency();
            }
            QLabel* converted = detailLabel(
                QStringLiteral("= ") +
                    ChargeKindExtension::formatMoneyFullText(charge->chargeKind(), charge->chargeMoney(), options),
                deleted ? ext.f_b_15_black06_deleted() : income ? incomeLook(ext.f_b_15_black06()) : ext.f_b_15_black06());
            converted->setAlignment(Qt::AlignCenter);
            column->addWidget(converted);
            _rows.append(Row{QString(), converted, std::nullopt});
        }
        column->addSpacing(20);
    }

    _addRow(column, S::current()->detailLedger(),
            _valueText(detail ? detail->familyName() : QString(), std::nullopt));
    _addRow(column, S::current()->chargeTime(),
            _valueText(_message ? ChargeDetailRules::chargeTimeText(*_message, deviceOffset) : QStringLiteral("-"),
                       std::nullopt));
    _addRow(column, S::current()->chargeKind(),
            _valueText(charge ? ChargeKindExtension::toText(charge->chargeKind()) : QStringLiteral("-"), std::nullopt));

    if (charge && charge->chargeMembers() && !charge->chargeMembers()->isEmpty()) {
        // Only members the ledger knows, in the ledger's order.
        QList<qint64> shown;
        if (detail) {
            // Going through the ledger's members gives its order: with members 1, 2, 3 and a
            // charge for 3, 1, 9 the row shows 1 and 3. The check on `shown` keeps a member listed
            // twice from getting two chips. Without the ledger's detail the list stays empty and
            // the label stands alone.
            for (const FamilyResponseMember& member : detail->members()) {
                const qint64 id = member.memId();
                if (charge->chargeMembers()->contains(id) && !shown.contains(id)) {
                    shown << id;
                }
            }
        }
        _addRow(column, ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::member),
                _memberChips(shown, [](qint64 id) {
                    // Each chip filters by its one member, not by the whole group of the charge.
                    return Filter([&](FilterBuilder& b) { b.members() = ImmutableList<qint64>({id}); });
                }));
    }

    if (charge && charge->chargeDesc() && !charge->chargeDesc()->isEmpty()) {
        const QString memo = *charge->chargeDesc();
        // Escaping has to come before the line breaks are put in, or the <br> tags would be
        // escaped too: "a<b", a new line and "c" become "a&lt;b<br>c". arg() applies to the
        // literal alone, so a "%1" typed in the memo stays as it is.
        const QString html = memo.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                             QStringLiteral("&nbsp;&nbsp;<span style=\"font-size:10px; color:%1\">%2</span>")
                                 .arg(ext.blue.name(), S::current()->detailCopy());
        auto* value = new QLabel(html);
        ext.fs_13_black06_lh22().applyTo(value);
        value->setTextFormat(Qt::RichText);
        value->setWordWrap(true);
        // No links in it: the press and release go on to the tap area.
        value->setTextInteractionFlags(Qt::NoTextInteraction);
        // A tap or a long press copies it, in both forms of the page.
        auto copy = [memo] {
            // The memo goes to the clipboard as it was typed, without the markup and the copy
            // hint, and the toast appears when the copy succeeded.
            if (ClipboardUtil::setText(memo)) {
                ToastUtils::toast(S::current()->copyToClipboard());
            }
        };
        _addRow(column, ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::desc),
                TapArea::around(value, {.onTap = copy, .onLongPress = copy, .feedback = false, .queued = true}));
    }

    if (charge && charge->chargeImages() && !charge->chargeImages()->isEmpty()) {
        _addRow(column, ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::image), _picturesRow(*charge));
    }

    if (charge && charge->foreignCurrency()) {
        const ChargeCurrency& currency = *charge->foreignCurrency();
        _addTextRow(column, S::current()->foreignCurrency(), ChargeCurrencyExtension::codeToName(currency.code(), true),
                    Filter([&](FilterBuilder& b) { b.currency() = currency.code(); }));
        // Without a room the rate is described against CNY.
        const ChargeCurrency ledgerCurrency = room ? room->currency() : ChargeCurrencyExtension::create(QStringLiteral("CNY"));
        _addRow(column, S::current()->detailRate(),
                _valueText(ChatCurrencyExtension::getExchangeRateDesc(currency, ledgerCurrency).value_or(QStringLiteral("-")),
                           std::nullopt));
    }

    if (charge) {
        // The expression typed in the foreign currency wins. If it is missing or empty the
        // charge's own is used, and if that is empty too there is no row.
        const auto foreignEquation = charge->foreignCurrency() ? charge->foreignCurrency()->equation() : std::nullopt;
        const QString equation = foreignEquation && !foreignEquation->isEmpty() ? *foreignEquation
                                                                                : charge->chargeEquation().value_or(QString());
        if (!equation.isEmpty()) {
            _addRow(column, S::current()->chargeExpression(), _valueText(equation, std::nullopt));
        }
        if (charge->chargeShop() && !charge->chargeShop()->isEmpty()) {
            const QString shop = *charge->chargeShop();
            _addTextRow(column, ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::shop), shop,
                        Filter([&](FilterBuilder& b) { b.shop() = shop; }));
        }
        if (charge->chargeProject() && !charge->chargeProject()->isEmpty()) {
            const QString project = *charge->chargeProject();
            _addTextRow(column, ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::project), project,
                        Filter([&](FilterBuilder& b) { b.project() = project; }));
        }
        if (charge->chargeLocation() && LocationResultExtension::hasValue(*charge->chargeLocation())) {
            _addRow(column, ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::location),
                    _locationValue(*charge->chargeLocation(), charge->chargeKind()));
        }
        if (const auto& weather = charge->chargeWeather();
            weather && !CommonResponseWeatherExtension::isEmpty(*weather)) {
            // The user controller may be null; the weather is then shown as for a user who is not
            // a super administrator.
            const UserController* user = _user;
            _addRow(column, S::current()->chargeWeather(),
                    new WeatherWidget(*weather, WeatherWidget::developerMode(user != nullptr && user->isSuperAdministrator())));
        }
    }

    // showTimezone() may hold only for a message that has a client time zone, because the row
    // dereferences it.
    if (_message && ChargeDetailRules::showTimezone(*_message, room, deviceOffset)) {
        _addRow(column, S::current()->timeZone(),
                _valueText(TimeZoneUtil::format(int(*_message->clientTimezone()), {.withName = true}), std::nullopt));
    }

    if (charge && charge->chargeCashier()) {
        const qint64 cashier = *charge->chargeCashier();
        // A cashier the room does not know gives an empty value rather than a bare id; the row
        // itself stays.
        const bool known = room && room->getMember(cashier);
        _addRow(column,
                ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::cashier,
                                                        charge->chargeKind() == ChargeKind::none
                                                            ? std::nullopt
                                                            : std::optional<ChargeKind>(charge->chargeKind())),
                _memberChips(known ? QList<qint64>{cashier} : QList<qint64>{}, [](qint64 id) {
                    return Filter([&](FilterBuilder& b) { b.cashierId() = id; });
                }));
    }

    {
        // Each step may be missing: the message, its creator, the creator's member id. The row is
        // added in any case, empty when the creator is not a member the room knows.
        const auto creatorId = _message && _message->creator() ? _message->creator()->memberId() : std::nullopt;
        const bool known = creatorId && room && room->getMember(*creatorId);
        _addRow(column, S::current()->chargeCreator(),
                _memberChips(known ? QList<qint64>{*creatorId} : QList<qint64>{}, [](qint64 id) {
                    return Filter([&](FilterBuilder& b) { b.creatorId() = id; });
                }));
    }

    _addRow(column, S::current()->chargeAddTime(),
            _valueText(_message ? ChargeDetailRules::recordTimeText(*_message, deviceOffset) : QString(), std::nullopt));
}

