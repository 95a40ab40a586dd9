/*
 * Lays out a list chooser and paints its icon-and-text rows. SelectSheet wraps each widget from
 * the row builder in a tap area; a tap stores the index in the shared `selected` and submits it
 * through the closer, while the close button cancels with the index held there. Which row looks
 * chosen is settled during construction, as the rows are built only once. IconTextRow is a row
 * content that draws its icon, text and check mark itself.
 */
#include "common/ui/dialog/select_sheet.h"

#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/medias/image_view/gray_filtered.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_pictures.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/image_close.h"
#include "common/ui/views/row_keys.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/media/asset_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

// `selected` must not be a null pointer, though the optional in it may be empty. An index outside
// 0 to count - 1 marks no row as chosen.
SelectSheet::SelectSheet(const DialogContext& context, QString title, int count,
                         std::shared_ptr<std::optional<int>> selected, const SelectRowBuilder& rowBuilder,
                         QWidget* parent)
    : QWidget(parent), _title(std::move(title)) {
    setObjectName(QStringLiteral("selectSheet"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Cut to whole pixels and kept, because the layout and sizeHint must reserve the same room: an
    // offset of 34.5 gives 34 + 20 = 54.
    _bottomMargin = int(DevicePreviewUtil::bottomPanelOffset(context.parent)) + 20;
    auto* panel = new KitPanel(PaletteColor::c_white, 0, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(0);

    auto* header = new QWidget(panel);
    header->setFixedHeight(kHeaderHeight);
    auto* titleLabel = new QLabel(_title, header);
    titleLabel->setObjectName(QStringLiteral("selectTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    WidgetStyle::setTextStyle(titleLabel, TextStyleName::f_b_17_black80);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(titleLabel);
    const DialogCloser closer = context.closer;
    // Cancelling still carries the current index, so the awaiting side gets the earlier choice
    // back instead of losing it.
    auto* close = new TapArea(new ImageClose, {.onTap = [closer, selected] { closer.cancel<int>(*selected); }, .radius = 10},
                              header);
    close->setFixedSize(20, 20);
    // Placed by hand rather than in the header's layout, so the title stays centred over the full
    // width.
    close->move(0, 15);
    close->setAccessibleName(KitText::close.text());
    _close = close;
    column->addWidget(header);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < count; ++i) {
        auto* holder = new KitPanel(std::nullopt);
        // Lines go between rows only: three rows get them under 0 and 1, a single row gets none.
        if (i + 1 < count) {
            holder->setBottomLine(PaletteColor::c_grayDE);
        }
        auto* holderLayout = new QHBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        // A builder may return null; the row is then blank but keeps its height and can still be
        // tapped.
        if (QWidget* content = rowBuilder(i, selected->has_value() && **selected == i)) {
            // Rows fill the width; a row that is narrower keeps to the left, as a label does.
            holderLayout->addWidget(content, 1, Qt::AlignVCenter);
        }
        auto* row = new TapArea(holder, {.onTap = [closer, selected, i] {
                                             *selected = i;
                                             closer.submit<int>(i);
                                         }});
        row->setFixedHeight(kRowHeight);
        rows->addWidget(row);
        _rows.append(row);
        if (selected->has_value() && **selected == i) {
            _selectedRow = row;
        }
    }
    // Takes up the spare height, so a short list stays at the top.
    rows->addStretch(1);
    auto* scroll = new QScrollArea(panel);
    _rowKeys = new RowKeys(scroll);
    _rowKeys->setRows(_rows);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which switches the list's background filling on; with it off
    // the panel's colour shows through.
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    column->addSpacing(_bottomMargin);
}

void SelectSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The keys start on the chosen row (else the first), in sight, as a list's do; not on the sheet,
    // where nothing would show them.
    const QWidget* focus = window()->focusWidget();
    // Focus already inside the sheet is left alone, so showing it again does not throw the user
    // back to the chosen row.
    if (focus == nullptr || !isAncestorOf(focus)) {
        _rowKeys->giveKeysTo(_selectedRow != nullptr ? _selectedRow.data() : row(0));
    }
}

QSize SelectSheet::sizeHint() const {
    // Asks for the full height of all rows; when given less, the scroll area absorbs the
    // difference while header and bottom margin stay whole.
    return {360, kHeaderHeight + int(_rows.size()) * kRowHeight + _bottomMargin};
}

// `iconColumn` and `icon` are separate so that a row without an icon still indents its text in
// line with its neighbours.
IconTextRow::IconTextRow(QString text, bool iconColumn, std::optional<SelectIcon> icon, bool selected, QColor color,
                         QWidget* parent)
    : QWidget(parent), _text(std::move(text)), _iconColumn(iconColumn), _icon(std::move(icon)), _selected(selected),
      _color(color) {
    setMinimumHeight(SelectSheet::kRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize IconTextRow::sizeHint() const {
    const QFontMetrics metrics(KitStyle::text(TextStyleName::f_17_black80).font());
    // Mirrors the widths in paintEvent: 48 for the icon column, and 26 for the check mark (14),
    // the gap before it (8) and its right margin (4). A text 100 wide with icons asks for 174, and
    // painting then leaves it 174 - 48 - 22 = 104, so it is not elided.
    return {(_iconColumn ? 48 : 0) + metrics.horizontalAdvance(_text) + 26, SelectSheet::kRowHeight};
}

void IconTextRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    int x = 0;
    const int mid = height() / 2;
    if (_iconColumn) {
        if (_icon) {
            const QRect box(x + 5, mid - 14, 28, 28);
            if (const auto* glyph = std::get_if<KitGlyph>(&*_icon)) {
                KitIcons::paint(painter, *glyph, box, 28, _color);
            } else {
                const bool asset = std::holds_alternative<QString>(*_icon);
                QPixmap picture = asset ? QPixmap(assetFilePath(std::get<QString>(*_icon))) : std::get<QPixmap>(*_icon);
                // A picture that could not be loaded draws nothing, but its column stays.
                if (!picture.isNull()) {
                    // Scaled in device pixels for sharpness: at a ratio of 2 the 28-pixel box
                    // needs 56, and setting the ratio below brings it back to 28 when drawn.
                    picture = picture.scaled(box.size() * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    QPainter tint(&picture);
                    // SourceIn keeps the picture's transparency and replaces its colours with the
                    // row's.
                    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
                    tint.fillRect(picture.rect(), _color);
                    tint.end();
                    // An asset path is an image view's picture: darkened in the dark theme.
                    if (asset && KitStyle::isDark()) {
                        picture = QPixmap::fromImage(darkenImage(picture.toImage(), true));
                    }
                    picture.setDevicePixelRatio(devicePixelRatioF());
                    painter.drawPixmap(box.topLeft(), picture);
                }
            }
        }
        x += 38 + 10;
    }
    QFont font = KitStyle::text(TextStyleName::f_17_black80).font();
    painter.setFont(font);
    painter.setPen(_color);
    const int checkBox = 14;
    // The check mark's room is kept free on unselected rows too, so texts are cut at the same
    // place. With icons and a width of 360 the text gets 360 - 48 - 22 = 290 and ends at 338, 4
    // pixels before the mark at 342.
    painter.drawText(QRect(x, 0, width() - x - checkBox - 8, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(_text, Qt::ElideRight, width() - x - checkBox - 8));
    // The mark is yellow whatever colour the row's text and icon have.
    if (_selected) {
        painter.drawPixmap(width() - checkBox - 4, mid - checkBox / 2,
                           KitPictures::pixmap(KitPicture::checked, QSize(checkBox, checkBox),
                                               KitStyle::color(PaletteColor::c_yellow), devicePixelRatioF()));
    }
}
