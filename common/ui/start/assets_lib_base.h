#pragma once

#include <QString>

// The shared pictures the widget kit shows (empty and offline views, close buttons, video marks,
// share entries, the upload bar's fallback), in table order.
#define QB_ASSETS_LIB_FIELDS(X) \
    X(resLogo)                  \
    X(resArrowRight)            \
    X(resClose)                 \
    X(resCloseRounded)          \
    X(resEmpty)                 \
    X(resNotNetwork)            \
    X(resVideoIcon)             \
    X(resShare)                 \
    X(resDownloadSave)          \
    X(resTrue)                  \
    X(resChecked)               \
    X(resShareWechat)           \
    X(resShareMoments)          \
    X(resShareQq)               \
    X(resShareQqZones)          \
    X(resShareWeibo)            \
    X(resShareSavePicture)      \
    X(resShareToMoments)        \
    X(resShareCopyLink)

// The kit's table of asset paths ("assets/images/..."). The application derives its table from it
// and fills the paths; the table made last is the one the kit reads (registered in the
// ServiceRegistry, not owned).
class AssetsLibBase {
public:
    virtual ~AssetsLibBase();
    AssetsLibBase(const AssetsLibBase&) = delete;
    AssetsLibBase& operator=(const AssetsLibBase&) = delete;

    // The table made last; nullptr before the application made one.
    static AssetsLibBase* instance();

#define QB_ASSETS_LIB_FIELD(name) QString name;
    QB_ASSETS_LIB_FIELDS(QB_ASSETS_LIB_FIELD)
#undef QB_ASSETS_LIB_FIELD

protected:
    AssetsLibBase();
};
