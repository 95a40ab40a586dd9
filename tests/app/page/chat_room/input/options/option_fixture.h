/*
 * Drives a charge's option bar through real widgets: charging() builds the controller, window()
 * shows a panel on it, barOf() finds that panel again and tap() clicks inside it. The panel works
 * on the controller passed by reference, so a test should destroy the window first.
 */
#pragma once

// The option bar against the loopback server: the input fixture's ledger, a controller working on a
// charge, and the bar made by the maker the application registers.

#include "app/core/controller/chat_controller.h"
#include "app/page/chat_room/input/options/chat_charge_above_options_panel.h"
#include "app/page/chat_room/input/options/option_row_frame.h"
#include "tests/app/page/chat_room/input/input_fixture.h"

#include <QApplication>
#include <QTest>

namespace options_test {

using namespace input_test;

struct OptionWorld : InputWorld {
    // Optional, so that the registration starts in SetUp and ends in TearDown instead of spanning
    // the fixture object's life.
    std::optional<ScopedService<ChargeOptionBarMaker>> maker;

    void SetUp() override {
        InputWorld::SetUp();
        maker.emplace(std::make_shared<ChargeOptionBarMaker>(chargeOptionBarMaker()));
        client->chat->rebuildChargeOption([](auto& b) { b.noChargeAnimation() = true; });
    }
    void TearDown() override {
        // Undone in reverse order of SetUp, before the base fixture goes.
        maker.reset();
        InputWorld::TearDown();
    }

    std::unique_ptr<ChatInputBarController> charging(const std::function<void(ChatInputStateDataBuilder&)>& update = {},
                                                     ChatInputBarOptions options = {}) {
        return make(inputState([&](ChatInputStateDataBuilder& b) {
                        b.inputBarKind() = ChatInputBarKind::working;
                        b.inputBarWorkingKind() = ChatInputBarWorkingKind::charge;
                        // Runs after the two kinds are set, so a test can override them; calling
                        // an empty std::function would throw.
                        if (update) {
                            update(b);
                        }
                    }),
                    std::move(options));
    }

    // A bar in a window `height` high, shown.
    static std::unique_ptr<QWidget> window(ChatInputBarController& controller, int height = 800) {
        auto holder = std::make_unique<QWidget>();
        holder->resize(420, height);
        // The holder owns the panel as its Qt parent, so deleting the holder deletes both.
        auto* bar = new ChatChargeAboveOptionsPanel(controller, holder.get());
        bar->setObjectName(QStringLiteral("bar"));
        bar->setGeometry(0, 0, 420, height);
        holder->show();
        bar->refresh();
        return holder;
    }
    static ChatChargeAboveOptionsPanel* barOf(const std::unique_ptr<QWidget>& holder) {
        // Matches the object name set in window(); gives null when no such panel is below the
        // holder.
        return holder->findChild<ChatChargeAboveOptionsPanel*>(QStringLiteral("bar"));
    }
    static void tap(QWidget* widget) {
        // A null widget ends only this helper: the failure is recorded, but the calling test runs
        // on.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

}  // namespace options_test
