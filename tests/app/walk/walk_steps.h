#pragma once

// The steps of the application walk, by the area they walk; each runs in the walk's child on the
// signed-in application and fails the walk through its checks.

#include "app/entry/app_entry.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/page/chat_room/chat_message_list_view.h"
#include "app/page/chat_room/chat_room_page.h"
#include "app/page/chat_room/chat_room_widgets.h"
#include "app/page/chat_room/input/calculator/charge_calculator.h"
#include "app/page/chat_room/input/chat_charge_panel.h"
#include "app/page/chat_room/input/chat_input_bar.h"
#include "app/page/chat_room/input/input_text_edit.h"
#include "app/page/chat_room/input/chat_speech_input_button.h"
#include "app/page/chat_room/input/options/chat_charge_above_options_panel.h"
#include "app/page/chat_room/input/options/option_row_frame.h"
#include "app/page/chat_room/input/options/option_rows.h"
#include "app/page/chat_room/view/message_menu_panel.h"
#include "app/core/controller/chat_controller.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/page/charge/detail/charge_details_page.h"
#include "app/page/chat_room/view/message_routes.h"
#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"
#include "app/page/chat_statistics/screen/chatroom_statistics_page.h"
#include "app/page/chat_statistics/filter/statistics_filter_page.h"
#include "app/page/chat_statistics/screen/statistics_header.h"
#include "app/page/chat_statistics/screen/statistics_tab_bar.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "app/page/developer/local_test_page.h"
#include "app/page/developer/series_location_page.h"
#include "app/page/home/bottom_navigation_bar_main.h"
#include "app/page/home/home_ledger_card.h"
#include "app/page/home/home_ledger_text.h"
#include "app/page/home/home_popup_menu.h"
#include "app/page/home/home_ledger_model.h"
#include "app/page/home/my_home_page.h"
#include "app/page/home/tab_home_page.h"
#include "app/page/user/login_page.h"
#include "app/utils/privacy/privacy_dialog.h"
#include "app/page/dialogs/invitation_dialog.h"
#include "app/core/init/my_app.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/medias/gallery/hero_widget.h"
#include "common/ui/medias/gallery/image_gallery.h"
#include "common/ui/medias/gallery/swiper_header.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/social_share/share_moment_dialog.h"
#include "common/ui/form/user_form_password_text.h"
#include "common/ui/form/user_form_phone_number_text.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/views/click_utils.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/config/app_env.h"
#include "common/utils/logger/log.h"
#include "common/utils/config/package_info_util.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "engine/host_window.h"
#include "tests/server/loopback_server.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/tap_probe.h"
#include "tests/support/test_exit.h"
#include "tests/support/window_walk.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace app_walk {

using namespace window_walk;

// Moves: ways back, signing in, the keyboard, random taps and quitting.
bool onHomeAlone();
void pressEscape(QWidget* widget);
void goBack();
void escapeBack();
bool backHome(const QString& from);
bool signIn(QWidget& window, const QString& phone, const QString& password, int ledgers = 3);
void answerTheInvitation(QWidget& window);
void keyboardToTheWindow();
void typeKeys(const char* keys);
void pressKey(Qt::Key key);
bool quitPromptSince(const std::optional<qint64>& before);
// Every tap area shown in the window hears a click on the control it wraps, and the keys on it.
void probeTaps(const QString& where);
// The tabs, segments, kind chips and choice chips inside `scope`, each pressed where it is drawn,
// take: the tab shows, the segment or chip is chosen, the screen shows the choice.
void pressTabsAndChips(QWidget* scope, const QString& where);
void randomWalk(QWidget& window, quint32 seed, int steps);
void quitByDoubleBack();
void quitByClosingTheWindow(QWidget& window);

// The home screen and the ledgers' rooms.
void walkTabs();
void walkMenu();
void walkChargeKeys(ChatRoomPage* room, qint64 familyId);
void walkOptionBar(ChatRoomPage* room, qint64 familyId);
void walkRoom(QWidget* shown, qint64 familyId);
void walkLedgers();

// Every route, the room with its pill and the location demo.
HomeLedgerList homeLedgers();
QVariantMap routeValues();
QCoro::Task<void> openRouteForWalk(QString name, ToNamedOptions options);
void walkRoomWithPill();
void walkRoutes();
void walkLocationDemo();

// The statistics screen and a charge's pictures.
void walkCategorySheetFromDetail(ChargeDetailsPage* detail, const ChatMessageItem& message);
void walkChargeDetailFromList(ChatroomStatisticsPage* page);
void walkStatistics();
void walkChargePictures();

}  // namespace app_walk
