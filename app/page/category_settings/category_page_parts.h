#pragma once

#include "app/core/network_api/charge/charge_response_category_list.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "common/utils/theme/text_style.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ElidedLabel;
class FamilyController;
class QLabel;
class QVBoxLayout;
class QWidget;

// The ledger's category tree as a page shows it: fetched when `forced` or stale, a failed fetch told
// and the cached tree given after it; none without the family controller or a tree.
QCoro::Task<std::optional<ChargeResponseCategoryList>> getLergerTypeList(FamilyController* families, qint64 familyId, bool forced,
                                                                        int timeOutMinutes);

// A label in one of the theme's text styles (font and colour), as the category pages show text.
QLabel* categoryLabel(const QString& text, const TextStyle& style, QWidget* parent);
// The same, one line cut with an ellipsis where it does not fit.
ElidedLabel* elidedCategoryLabel(const QString& text, const TextStyle& style, QWidget* parent);

// A charge kind as the category routes carry it ("expense", "income"), and back from the current
// route's `type` (expense when missing or neither).
QString chargeKindRouteName(ChargeKind kind);
ChargeKind routeChargeKind();

// Fills `host` with the kind chips (expense, then income; `current` selected) and, at the right
// end, a green plus with `addText` (object name `addName`) that runs `onAdd`. Rebuilds what was
// there; the new row shows at once.
void fillKindTabsRow(QWidget* host, ChargeKind current, const std::function<void(ChargeKind)>& onKind,
                     const QString& addText, const QString& addName, const std::function<void()>& onAdd);

// The frame of a category page: an app bar titled `title` with `actions` at its end, and below it a
// scrolling column with margins of 16 (12 at the top); answers the column's layout.
QVBoxLayout* buildCategoryPageFrame(QWidget* page, const QString& title, const QList<QWidget*>& actions);
