#pragma once

#include "app/core/network_api/family/family_response_detail.h"
#include "app/core/network_api/family/family_response_member.h"
#include "common/utils/theme/text_styles.h"

#include <QString>

#include <functional>

#include <optional>

class QLabel;
class QVBoxLayout;
class QWidget;
class UrlImage;

// The pieces the member, joining and ledger-handover screens share: the page body under the app
// bar, labelled form blocks, the label-and-value row and the member's avatar.
class FamilyPageKit {
public:
    static constexpr int kMargin = 16;

    // Gives `page` the page background, `appBar` on top and a scrolling column below it; returns the
    // column's layout (the caller adds its blocks and a stretch).
    static QVBoxLayout* pageColumn(QWidget* page, QWidget* appBar);
    // Gives a sheet's content a white panel and returns the panel's column (margins 20).
    static QVBoxLayout* sheetColumn(QWidget* sheet);
    static QLabel* label(const QString& text, TextStyleName style, QWidget* parent = nullptr);
    // A label over a field.
    static QWidget* block(const QString& title, QWidget* field);
    // The label on the left and the value on the right; "-" for no value.
    static QWidget* buildRowData(const QString& label, const std::optional<QString>& value);
    // The member's picture (its address, else the default member picture), square, rounded.
    static UrlImage* memberAvatar(const std::optional<FamilyResponseMember>& member, int size, QWidget* parent = nullptr);
    // An icon action of the app bar (an asset drawn in the text colour), centred in its 44-pixel cell.
    static QWidget* barAction(const QString& asset, const QString& objectName, std::function<void()> onTap);
    // The default member picture.
    static QString defaultAvatar();
    // Before a manager's action: true for the ledger's manager; anyone else, and anyone for a ledger
    // not in the list, is told the privilege is needed (family_manage_privilege) and gets false.
    static bool checkIsAdmin(const std::optional<FamilyResponseDetail>& ledger);
};
