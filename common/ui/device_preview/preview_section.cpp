/*
 * Lays out a titled card and fills it with rows that sections add from their constructors.
 * addRow() gives the labels fixed object names, and the static lookups find them again by those
 * names, so callers keep just the row pointer to change texts later. Layouts and parent widgets
 * own what is added.
 */
#include "common/ui/device_preview/preview_section.h"

#include "common/ui/icons/material_icons.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// addRow() sets these names and titleOf() and subtitleOf() search for them; the two sides must
// agree.
const char* const kTitleName = "previewRowTitle";
const char* const kSubtitleName = "previewRowSubtitle";

}  // namespace

// The argument is moved into _title, so the heading below has to read the member. The parameter is
// no longer usable by then.
PreviewSection::PreviewSection(QString title, QWidget* parent) : QWidget(parent), _title(std::move(title)) {
    setObjectName(QStringLiteral("previewSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    auto* heading = new QLabel(_title);
    heading->setObjectName(QStringLiteral("previewSectionTitle"));
    heading->setContentsMargins(16, 6, 16, 2);
    WidgetStyle::setTextStyle(heading, TextStyleName::f_b_14_black80);
    column->addWidget(heading);
    auto* card = new KitPanel(PaletteColor::c_bg_white, 10);
    _rows = new QVBoxLayout(card);
    _rows->setContentsMargins(0, 4, 0, 4);
    _rows->setSpacing(0);
    auto* holder = new QHBoxLayout;
    holder->setContentsMargins(10, 0, 10, 0);
    holder->addWidget(card);
    column->addLayout(holder);
}

QWidget* PreviewSection::addRow(Row row) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(14, 8, 12, 8);
    layout->setSpacing(10);
    // A content view takes the full text column; the row's title and subtitle are then ignored and
    // the lookups find no label.
    if (row.content != nullptr) {
        layout->addWidget(row.content, 1);
    } else {
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(row.title);
        title->setObjectName(QString::fromLatin1(kTitleName));
        title->setWordWrap(true);
        WidgetStyle::setTextStyle(title, TextStyleName::f_14_black80);
        texts->addWidget(title);
        // What counts is whether a subtitle was given, not whether it is empty. An empty string
        // still creates a label that can be filled later, while nullopt leaves subtitleOf() with
        // nullptr.
        if (row.subtitle) {
            auto* subtitle = new QLabel(*row.subtitle);
            subtitle->setObjectName(QString::fromLatin1(kSubtitleName));
            subtitle->setWordWrap(true);
            // Without this QLabel guesses the format, and text that looks like markup would be
            // rendered as such.
            subtitle->setTextFormat(Qt::PlainText);
            WidgetStyle::setTextStyle(subtitle, TextStyleName::f_12_black40);
            texts->addWidget(subtitle);
        }
        layout->addLayout(texts, 1);
    }
    if (row.trailing != nullptr) {
        layout->addWidget(row.trailing, 0, Qt::AlignVCenter);
    }
    // For a row with an action the outer widget is the TapArea. Key, minimum height and the
    // returned pointer all refer to it, so disabling the row reaches the tap as well.
    QWidget* made = line;
    if (row.onTap) {
        made = new TapArea(line, {.onTap = row.onTap, .radius = 8});
    }
    made->setObjectName(row.key);
    made->setMinimumHeight(48);
    _rows->addWidget(made);
    _rowList.append(made);
    return made;
}

// Goes through the rows in the order they were added, so the first one wins if a key is used
// twice. Changing a row's object name makes it unfindable here.
QWidget* PreviewSection::row(const QString& key) const {
    for (QWidget* row : _rowList) {
        if (row->objectName() == key) {
            return row;
        }
    }
    return nullptr;
}

QLabel* PreviewSection::titleOf(QWidget* row) {
    return row != nullptr ? row->findChild<QLabel*>(QString::fromLatin1(kTitleName)) : nullptr;
}

// findChild searches at any depth, which a tappable row needs because its labels lie below the
// inner line widget.
QLabel* PreviewSection::subtitleOf(QWidget* row) {
    return row != nullptr ? row->findChild<QLabel*>(QString::fromLatin1(kSubtitleName)) : nullptr;
}

void PreviewSection::setRowEnabled(QWidget* row, bool enabled) {
    if (row != nullptr) {
        row->setEnabled(enabled);
    }
}

// The button has no parent yet; placing it in a row gives it one.
QWidget* PreviewSection::textButton(const QString& text, std::function<void()> onTap) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(10, 4, 10, 4);
    WidgetStyle::setTextStyle(label, TextStyleName::f_14_blue1);
    auto* button = new TapArea(label, {.onTap = std::move(onTap), .radius = 6});
    button->setAccessibleName(text);
    return button;
}

// The label is 4 pixels larger than the glyph each way: the default 22 gives a square of 26.
QLabel* PreviewSection::glyph(const QString& name, int size) {
    auto* label = new QLabel;
    label->setFixedSize(size + 4, size + 4);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(MaterialIcons::pixmap(name, size, KitStyle::color(PaletteColor::c_black60), 2.0));
    return label;
}
