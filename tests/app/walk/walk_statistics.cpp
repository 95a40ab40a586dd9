// The walk over the statistics screen and a charge's pictures and place.

#include "tests/app/walk/walk_steps.h"

namespace app_walk {

// ---- the statistics screen

// The detail's category lists the charges of that category, and only those, in the list sheet;
// Escape closes the sheet.
void walkCategorySheetFromDetail(ChargeDetailsPage* detail, const ChatMessageItem& message) {
    // The key stays empty both for a message without a charge and for a charge without a category.
    const std::optional<QString> key = message.chargeItem() ? message.chargeItem()->categoryKey() : std::nullopt;
    QLabel* category = nullptr;
    // QList::value(0) gives a default-made row when the detail has none, where at(0) would assert.
    for (QLabel* label : detail->rows().value(0).value != nullptr
                             ? detail->rows().value(0).value->findChildren<QLabel*>()
                             : QList<QLabel*>{}) {
        // The last label with text wins: of labels "", "Food" and "", the middle one is kept. If
        // none has text, category stays null.
        category = label->text().isEmpty() ? category : label;
    }
    // A charge without a category, or a first row without text, has nothing to press, so the walk
    // goes on without a failure.
    if (!key || category == nullptr) {
        return;
    }
    // Counted before the tap, since the sheet is recognised by the route stack growing past this
    // depth.
    const qsizetype depth = navigator()->routes().size();
    tap(category);
    ChatroomStatisticsPage* sheet = nullptr;
    // The sheet is looked for only once the stack has grown, so a statistics page already open
    // below is not taken for it. The wait also needs a filled charge list and a successful
    // refresh; otherwise the checks below would read a list still loading.
    if (!waitFor([&] {
            sheet = navigator()->routes().size() > depth ? visibleChild<ChatroomStatisticsPage>(topWidget()) : nullptr;
            return sheet != nullptr && sheet->controller()->chargeList.has_value() &&
                   sheet->controller()->refreshResult() == RefreshResult::success;
        }, QStringLiteral("the list sheet of the detail's category"))) {
        return;
    }
    for (const ChatMessageItem& listed : *sheet->controller()->chargeList) {
        // Both sides are optionals and key holds a value here, so a listed charge without a
        // category counts as different and fails too.
        if (!listed.chargeItem() || listed.chargeItem()->categoryKey() != key) {
            fail(QStringLiteral("the sheet of category %1 lists a charge of %2")
                     .arg(*key, listed.chargeItem() ? listed.chargeItem()->categoryKey().value_or(QString()) : QString()));
        }
    }
    // The loop above passes an empty list without a single check, so emptiness needs its own
    // failure.
    if (sheet->controller()->chargeList->empty()) {
        fail(QStringLiteral("the sheet of category %1 lists nothing, not even the charge").arg(*key));
    }
    pressEscape(sheet);
    // Back at exactly the former depth, the detail page is on top again, which the caller's goBack
    // relies on.
    waitFor([&] { return navigator()->routes().size() == depth; }, QStringLiteral("the list sheet closed"));
}

// A card of the statistics list opens its charge's detail page, which shows that charge; back to the
// statistics.
void walkChargeDetailFromList(ChatroomStatisticsPage* page) {
    const QString statistics = routeName();
    ChatRoomStatisticsList* list = page->list();
    if (!waitFor([&] { return list->model()->rowCount() > 0; }, QStringLiteral("charges on the statistics list"))) {
        return;
    }
    // Held by value, because it is still compared after the detail page has opened over the list.
    const ChatMessageItem message = *list->model()->messageAt(0);
    // visualRect answers in viewport coordinates, which both presses below use. For a row with
    // left 0, top 0 and height 120, bottom is 119 and the pressed point is (60, 99).
    const QRect row = list->view()->visualRect(list->model()->index(0));
    // The secondary button on the card opens the room's message menu; Escape closes it.
    const QPoint onCharge(row.left() + 60, row.bottom() - 20);  // on the charge, below its day
    // The event carries the point twice, in the viewport's coordinates and in the screen's.
    // sendEvent delivers it at once and does not take ownership, so it can live on the stack.
    QContextMenuEvent secondary(QContextMenuEvent::Mouse, onCharge, list->view()->viewport()->mapToGlobal(onCharge));
    QApplication::sendEvent(list->view()->viewport(), &secondary);
    if (waitFor([] { return currentMessageMenuPanel() != nullptr; }, QStringLiteral("the message menu of a statistics card"))) {
        pressEscape(currentMessageMenuPanel());
        // The menu has to be gone before the next tap, which is meant for the card at the same
        // point.
        waitFor([] { return currentMessageMenuPanel() == nullptr; }, QStringLiteral("the statistics card's menu closed"));
    }
    tap(list->view()->viewport(), onCharge);
    const QString detail = QStringLiteral("/chatroom/charge/detail");
    if (!waitFor([&] { return routeName() == detail; }, QStringLiteral("the charge detail from the statistics list"))) {
        return;
    }
    // The top widget may be the detail page itself or a wrapper around it, so both are tried.
    auto* shown = qobject_cast<ChargeDetailsPage*>(topWidget());
    if (shown == nullptr) {
        shown = visibleChild<ChargeDetailsPage>(topWidget());
    }
    if (shown == nullptr || !message.chargeItem()) {
        fail(QStringLiteral("no charge detail page from the statistics list"));
    } else {
        const ChatMessageChargeItem& charge = *message.chargeItem();
        const bool foreign = charge.foreignCurrency().has_value();
        // The last two flags are opposites: a charge with a foreign currency passes true, false,
        // and one without passes false, true.
        const QString amount = ChatMessageChargeItemExtension::getChargeMoneyFullText(
            charge, page->controller()->chatRoom.get(), foreign, !foreign);
        if (shown->amountText() != amount) {
            fail(QStringLiteral("the charge detail from the statistics list shows \"%1\", not the charge's \"%2\"")
                     .arg(shown->amountText(), amount));
        }
        walkCategorySheetFromDetail(shown, message);
    }
    // Runs after a failed check as well, so the caller gets the statistics back either way.
    goBack();
    waitFor([&] { return routeName() == statistics; }, QStringLiteral("back to the statistics from the charge detail"));
}

// The first ledger's statistics: every tab, a charge's detail from the list, then its menu's deleted
// charges, and back home.
void walkStatistics() {
    const QString statistics = QStringLiteral("/chatroom/statistics");
    ToNamedOptions options;
    // The id comes from the first ledger on the home list and is 0 when there is none.
    options.parameters = {{QStringLiteral("familyId"), routeValues().value(QStringLiteral("familyId"))}};
    // The push is only started here; the wait below tells when the screen has arrived.
    startGuarded(openRouteForWalk(statistics, options), QStringLiteral("walk statistics"));
    if (!waitFor([&] { return routeName() == statistics; }, statistics)) {
        backHome(statistics);
        return;
    }
    auto* page = visibleChild<ChatroomStatisticsPage>(topWidget());
    if (page == nullptr) {
        page = qobject_cast<ChatroomStatisticsPage*>(topWidget());
    }
    if (page == nullptr) {
        fail(QStringLiteral("no statistics screen"));
        backHome(statistics);
        return;
    }
    // Each tab pressed where it is drawn shows its page; then the range strip's segments.
    for (int tab : {1, 2, 0}) {
        // The order 1, 2, 0 ends the round on the first tab. With only two tabs, 2 is skipped and
        // 0 is still pressed last.
        if (tab >= page->statisticsTabBars().size()) {
            continue;
        }
        tap(page->tabBar(), page->tabBar()->tabRect(tab).center());
        settle(100);
        if (page->currentTab() != tab) {
            fail(QStringLiteral("statistics tab %1 did not show").arg(tab));
        }
        // Probed inside the loop, as only tap areas shown at the moment are reached.
        probeTaps(QStringLiteral("statistics tab %1").arg(tab));
    }
    pressTabsAndChips(page->header(), QStringLiteral("the statistics header"));
    // The filter sheet over the statistics: the first Escape typed closes the sheet alone.
    {
        // Read before the sheet opens, so that quitPromptSince at the end has the earlier state to
        // compare with.
        const std::optional<qint64> stamp = ClickUtils::windowStartUs();
        const qsizetype depth = navigator()->routes().size();
        tap(page->header()->filterButton());
        if (waitFor([&] { return navigator()->routes().size() > depth; }, QStringLiteral("the statistics filter sheet"))) {
            settle(100);
            probeTaps(QStringLiteral("the statistics filter sheet"));
            auto* filter = visibleChild<StatisticsFilterPage>(topWidget());
            // A missing filter page is harmless here: pressTabsAndChips returns at once for a null
            // scope.
            pressTabsAndChips(filter, QStringLiteral("the statistics filter sheet"));
            // The expense chip shows the expense categories.
            ChargeKindItem* expense = nullptr;
            for (ChargeKindItem* chip : filter != nullptr ? filter->findChildren<ChargeKindItem*>() : QList<ChargeKindItem*>{}) {
                expense = chip->kind() == ChargeKind::expense && chip->isVisible() ? chip : expense;
            }
            // pressTabsAndChips leaves the kind chips as it found them, so the expense chip is
            // pressed here on its own account.
            tap(expense);
            waitFor([&] { return visibleChild<TapArea>(filter, QStringLiteral("categoryBig:")) != nullptr; },
                    QStringLiteral("the expense categories in the filter sheet"));
            pressKey(Qt::Key_Escape);
            // Equality matters: with depth 2 the sheet makes 3, and an Escape that closed the
            // statistics too would leave 1, which never matches.
            waitFor([&] { return navigator()->routes().size() == depth; }, QStringLiteral("the filter sheet closed by Escape"));
            if (routeName() != statistics) {
                fail(QStringLiteral("Escape on the filter sheet left the statistics"));
            }
            if (quitPromptSince(stamp)) {
                fail(QStringLiteral("Escape on the filter sheet asked about quitting"));
            }
        }
    }
    walkChargeDetailFromList(page);
    // F5 typed at the statistics reloads them as a pull does.
    pressKey(Qt::Key_F5);
    // Either sign of a reload is enough. Both are read right after the key, without a wait, since
    // a reload already finished could show neither.
    if (!page->refresher()->isRefreshing() && page->refresher()->pullDistance() == 0) {
        fail(QStringLiteral("F5 did not reload the statistics"));
    }
    // The menu's handler is called directly, without opening the menu.
    page->onPopMenuClick(OperationEnum::delete_);
    waitFor([&] { return routeName() == QStringLiteral("/chatroom/deleted"); }, QStringLiteral("/chatroom/deleted"));
    settle(100);
    backHome(routeName());
}

// ---- a charge's pictures and place

// The charge the walk's server holds with a picture and a place: its detail (opened as the room's
// "view" opens it) shows the place's map from the loopback server; its picture opens the gallery,
// whose share button opens the share sheet, which closes again; Escape closes the gallery.
void walkChargePictures() {
    ChatController* chat = ServiceRegistry::instance().find<ChatController>();
    std::optional<ChatMessageItem> found;
    for (const auto& ledger : homeLedgers()) {
        // Once a charge is found the remaining ledgers are skipped, so the first match in the home
        // list's order is used.
        if (chat == nullptr || ledger == nullptr || found) {
            continue;
        }
        const std::shared_ptr<ChatMessageList> list = chat->roomDirectory().find(ledger->familyId())->messages();
        // A ledger without a message list is passed over, and the scan stops at the first match.
        for (qsizetype i = 0; list && i < list->length() && !found; ++i) {
            const auto charge = (*list)[i].chargeItem();
            if (charge && charge->chargeImages() && !charge->chargeImages()->isEmpty() && charge->chargeLocation()) {
                found = (*list)[i];
            }
        }
    }
    const MessageRoutes* routes = MessageRoutes::current();
    // The chargeDetail entry is tested as well as the table, because it is called below.
    if (!found || routes == nullptr || !routes->chargeDetail) {
        fail(QStringLiteral("no charge with a picture and a place to open"));
        return;
    }
    const QString detail = QStringLiteral("/chatroom/charge/detail");
    routes->chargeDetail(*found);
    if (!waitFor([&] { return routeName() == detail; }, QStringLiteral("the detail of the charge with a picture"))) {
        backHome(routeName());
        return;
    }
    auto* page = qobject_cast<ChargeDetailsPage*>(topWidget());
    if (page == nullptr) {
        page = visibleChild<ChargeDetailsPage>(topWidget());
    }
    if (page == nullptr) {
        fail(QStringLiteral("no charge detail page for the charge with a picture"));
        backHome(routeName());
        return;
    }
    // Waits for the loaded picture, so a map widget that is merely in place does not count.
    waitFor([&] { return page->mapPicture() != nullptr && page->mapPicture()->state() == UrlImage::State::image; },
            QStringLiteral("the map of the charge's place"));
    probeTaps(QStringLiteral("the charge detail with a picture"));
    auto* thumbnail = visibleChild<HeroWidget>(page);
    tap(thumbnail);
    ImageGallery* gallery = nullptr;
    // The condition also assigns gallery, so inside this branch it is not null.
    if (waitFor([&] { return (gallery = qobject_cast<ImageGallery*>(topWidget())) != nullptr; },
                QStringLiteral("the gallery from the charge's picture"))) {
        waitFor([&] { return gallery->flight() == nullptr; }, QStringLiteral("the picture's flight into the gallery"));
        tap(gallery->header() != nullptr ? gallery->header()->shareButton() : nullptr);
        ShareMomentDialog* sheet = nullptr;
        if (waitFor([&] { return (sheet = visibleChild<ShareMomentDialog>(topWidget())) != nullptr; },
                    QStringLiteral("the gallery's share sheet"))) {
            settle(100);
            probeTaps(QStringLiteral("the gallery's share sheet"));
            // The cancel row closes the sheet without choosing anywhere to share to.
            tap(sheet->cancelRow());
            // Compares with the same gallery object, so another gallery on top would not pass. The
            // Escape below is sent only after this wait, when the sheet should no longer be above
            // the gallery.
            waitFor([&] { return qobject_cast<ImageGallery*>(topWidget()) == gallery; },
                    QStringLiteral("the share sheet closed"));
        }
        pressEscape(gallery);
        waitFor([&] { return routeName() == detail; }, QStringLiteral("back to the detail from the gallery"));
    }
    // Reached whether or not the gallery opened, and starts from whichever route is shown by then.
    backHome(routeName());
}

}  // namespace app_walk
