#pragma once

#include "app/core/model/input/chat_input_state_data.h"
#include "app/core/network_api/charge/chat_enums.h"

#include <QFont>
#include <QList>
#include <QString>

#include <optional>

class ChatInputBarController;

// The rules of the charge panel's option bar that do not draw: how many option rows fit, which rows
// show, what a tap on an option button does to the entry, and the text and state of each button.
class ChargeOptionRules {
public:
    static constexpr int kRowHeight = 46;
    static constexpr int kMinTitleWidth = 10;
    static constexpr int kTitleFontSize = 13;

    // The rows that may be open at once for a window `height` high (the smaller of the screen and
    // the panel's bounds): 1 in single mode, otherwise (height - reserves - 92) / 46, at most 9. A
    // window too low for one row gives 0: the option is marked, no row opens.
    static int calcMaxShowOptions(bool singleMode, double height, double insets, bool timeZoneDifferent);

    // Whether the row of `option` shows with `rowCount` rows allowed: among the first `rowCount` of
    // the open options, or with one row (or none) the option opened last.
    static bool canShow(ChargePanelAboveOption option, const ChatInputStateData& state, int rowCount);

    // The entry's open options after a tap on `option`'s button: an open row closes (and nothing is
    // the last one opened); a closed one opens first, the list cut to `rowCount` entries.
    struct Toggle {
        QList<ChargePanelAboveOption> active;
        std::optional<ChargePanelAboveOption> last;
        bool opened = false;
    };
    static Toggle toggle(ChargePanelAboveOption option, const ChatInputStateData& state, int rowCount);

    // Whether the entry holds a value for the option (its button is then drawn as changed), and the
    // button's text.
    static bool hasValue(const ChatInputBarController& controller, ChargePanelAboveOption option);
    static QString getItemText(const ChatInputBarController& controller, ChargePanelAboveOption option);

    // The width of the widest name of the options whose rows show, in the application font at 13
    // pixels, at least 10.
    static int calcTitleWidth(const QList<ChargePanelAboveOption>& shown, const QFont& font);

    // The desktop has no location service: nothing locates and no permission is ever granted.
    static bool hasLocatingPermission();
};
