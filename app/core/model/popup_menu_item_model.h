#pragma once

#include "common/utils/operation/operation_enum.h"

#include <QString>

#include <optional>
#include <variant>

// A glyph of the Material Design icon font, by code point.
struct PopupMenuGlyph {
    char32_t codePoint = 0;
    bool operator==(const PopupMenuGlyph&) const = default;
};

// What a menu entry shows as its icon: a glyph, or a text naming an image asset or an image
// address. The entry only describes it; getIconWidget (app/utils/widgets/popup_menu_icon.h) makes
// the view every menu shows.
using PopupMenuIcon = std::variant<PopupMenuGlyph, QString>;

// One entry of a popup menu: its label, its icon and the action the menu reports when it is tapped.
struct PopupMenuItemModel {
    // Icons of menu entries are drawn this size.
    static constexpr int kIconSize = 20;

    QString text;
    std::optional<PopupMenuIcon> icon;
    OperationEnum operation = OperationEnum::none;

    bool operator==(const PopupMenuItemModel&) const = default;
};
