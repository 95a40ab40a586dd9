#pragma once

#include "common/utils/operation/operation_enum.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QWidget;

// A glyph of the Material Design icon font, by code point.
struct PopupMenuGlyph {
    char32_t codePoint = 0;
    bool operator==(const PopupMenuGlyph&) const = default;
};

// A ready-made control as an entry's icon. Entries are values that menus copy, and each menu that
// shows an entry owns the view it shows, so the entry keeps how to make its control: every call
// makes a new one under `parent`. Two of them are equal when they share one maker.
struct PopupMenuWidget {
    using Maker = std::function<QWidget*(QWidget* parent)>;

    PopupMenuWidget() = default;
    explicit PopupMenuWidget(Maker make) : _make(std::make_shared<const Maker>(std::move(make))) {}

    // The control, made now; null when there is no maker or it made none.
    QWidget* make(QWidget* parent) const { return _make && *_make ? (*_make)(parent) : nullptr; }
    bool operator==(const PopupMenuWidget& other) const { return _make == other._make; }

private:
    std::shared_ptr<const Maker> _make;
};

// What a menu entry shows as its icon: a ready-made control, a glyph, or a text naming an image
// asset or an image address. The entry only describes it; getIconWidget
// (app/page/widgets/popup_menu_icon.h) makes the view every menu shows.
using PopupMenuIcon = std::variant<PopupMenuWidget, PopupMenuGlyph, QString>;

// One entry of a popup menu: its label, its icon and the action the menu reports when it is tapped.
struct PopupMenuItemModel {
    // Icons of menu entries are drawn this size.
    static constexpr int kIconSize = 20;

    QString text;
    std::optional<PopupMenuIcon> icon;
    OperationEnum operation = OperationEnum::none;

    bool operator==(const PopupMenuItemModel&) const = default;
};
