#pragma once

#include "common/utils/data_model/record.h"

#include <QString>

// One cover picture on offer; its `url` becomes a ledger's cover, `smallPicUrl` fills the grid.
#define FAMILY_RESPONSE_COVER_IMAGE_LIST_FIELDS(F) \
    F(QString, name, required)                     \
    F(QString, path, required)                     \
    F(QString, url, required)                      \
    F(QString, smallPicUrl, required)
QB_RECORD(FamilyResponseCoverImageList, FAMILY_RESPONSE_COVER_IMAGE_LIST_FIELDS)

// One animation pendant on offer; its `url` becomes a ledger's animation.
#define FAMILY_RESPONSE_ANIMATION_LIST_FIELDS(F) \
    F(QString, name, required)                   \
    F(QString, path, required)                   \
    F(QString, url, required)
QB_RECORD(FamilyResponseAnimationList, FAMILY_RESPONSE_ANIMATION_LIST_FIELDS)

// What a ledger's cover and animation are chosen from. The colours are "0x" + ARGB hex texts.
#define FAMILY_RESPONSE_SETTING_RESOUCES_FIELDS(F)                          \
    F(ImmutableList<FamilyResponseCoverImageList>, coverImgList, optional) \
    F(ImmutableList<QString>, bgColorList, required)                        \
    F(ImmutableList<FamilyResponseAnimationList>, animationList, optional)
QB_RECORD(FamilyResponseSettingResouces, FAMILY_RESPONSE_SETTING_RESOUCES_FIELDS)
