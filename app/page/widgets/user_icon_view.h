#pragma once

#include "common/ui/style/kit_panel.h"

#include <QString>

// The signed-in user's avatar: `iconUrl` (the profile's picture), 36 by 36, cover-fitted and
// centred, the default avatar while there is none, on light grey with corners of radius 3.6.
class UserIconView : public KitPanel {
public:
    static constexpr int kSide = 36;
    static constexpr double kRadius = 3.6;
    static constexpr const char* defaultAvatarAsset = "assets/images/adult_icon.png";

    explicit UserIconView(const QString& iconUrl, QWidget* parent = nullptr);
};
