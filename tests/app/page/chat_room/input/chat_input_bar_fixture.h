/*
 * Gives the widget tests a controller and a bar built over it, both owned by the fixture. open()
 * may be called repeatedly within a test; it replaces the pair, so pointers to an earlier bar, its
 * panel or its buttons are dead afterwards. working() builds the state for starting with the bar
 * already in use.
 */
#pragma once

// The input bar as a widget over its controller, opened in a given state at a given width.

#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/chat_charge_category.h"
#include "app/page/chat_room/input/chat_charge_category_bar.h"
#include "app/page/chat_room/input/chat_charge_panel.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/page/chat_room/input/chat_input_bar.h"
#include "app/page/chat_room/input/chat_input_bar_shortcut.h"
#include "app/page/chat_room/input/chat_speech_input_button.h"
#include "app/page/chat_room/input/input_text_edit.h"
#include "app/page/chat_room/input/bottom_panel_space.h"
#include "app/core/theme/app_theme_extension.h"
#include "common/ui/device_preview/device_preview_host.h"
#include "common/ui/device_preview/device_preview_util.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/theme/app_theme.h"
#include "app/page/widgets/animated_decorations.h"
#include "common/utils/theme/material_swatch.h"
#include "tests/app/page/chat_room/input/input_fixture.h"
#include "tests/common/utils/permission/fake_permission_backend.h"
#include "tests/support/log_scope.h"
#include "tests/support/os_scope.h"
#include "tests/support/fake_clock.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace input_test {

struct ChatInputBarTest : InputWorld {
    std::unique_ptr<ChatInputBarController> controller;
    // Declared after the controller, so it is destroyed first and does not outlive the object it
    // was built over.
    std::unique_ptr<ChatInputBar> bar;

    void open(std::optional<ChatInputStateData> state = std::nullopt, int width = 400) {
        // The old bar has to go before the next line replaces the controller beneath it.
        bar.reset();
        controller = make(state);
        bar = std::make_unique<ChatInputBar>(*controller);
        bar->resize(width, 420);
        bar->show();
        // Keyboard focus takes effect in the active window, so tests that focus a field depend on
        // this.
        QApplication::setActiveWindow(bar.get());
        flushEvents();
    }
    static ChatInputStateData working(ChatInputBarWorkingKind kind) {
        return inputState([&](auto& b) {
            b.inputBarKind() = ChatInputBarKind::working;
            b.inputBarIdleKind() = ChatInputBarIdleKind::text;
            b.inputBarWorkingKind() = kind;
        });
    }
};

}  // namespace input_test
