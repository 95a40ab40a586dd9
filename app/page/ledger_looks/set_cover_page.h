#pragma once

#include "app/core/network_api/family/family_response_setting_resouces.h"
#include "common/utils/runtime/lifetime.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class FamilyController;
class QVBoxLayout;

// A ledger's cover (one of the server's pictures or a plain colour) and its pendant animation,
// chosen from the server's offer and saved for every member. Managers only: the page checks it when
// it opens and again before saving, and leaves with a toast otherwise.
class SetCoverPage : public QWidget {
    Q_OBJECT
public:
    struct Args {
        qint64 familyId = 0;
        // A picture's url or a colour entry as the server wrote it; empty: nothing chosen.
        QString coverImage;
        std::optional<QString> animation;
    };
    struct Swatch {
        QString entry;
        QColor color;
    };
    // What the page draws from the server's answer: malformed colour entries are left out and a
    // missing list counts as empty.
    struct Offer {
        QList<FamilyResponseCoverImageList> covers;
        QList<Swatch> colors;
        QList<FamilyResponseAnimationList> animations;
    };

    static Args argsFromRoute();
    // A 32-bit ARGB value written in decimal or as hexadecimal after 0x; none for anything else.
    static std::optional<QColor> colorOf(const QString& entry);
    static Offer offerOf(const FamilyResponseSettingResouces& resources);
    // A tap on an animation: the chosen one clears, another one is chosen.
    static std::optional<QString> toggled(const std::optional<QString>& current, const QString& url);
    // Whether the signed-in user manages the ledger (false while it is unknown).
    static bool isManager(const FamilyController* families, qint64 familyId);

    explicit SetCoverPage(FamilyController* families, QWidget* parent = nullptr);
    SetCoverPage(FamilyController* families, Args args, QWidget* parent = nullptr);

    const QString& cover() const { return _args.coverImage; }
    const std::optional<QString>& animation() const { return _args.animation; }
    bool isLoaded() const { return _offer.has_value(); }
    QWidget* saveButton() const { return _save; }

    void chooseCover(const QString& cover);
    void toggleAnimation(const QString& url);
    QCoro::Task<void> load();
    QCoro::Task<void> save();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _checkManager();

    FamilyController* _families;
    void _rebuild();
    QWidget* _heading(const QString& text);
    QWidget* _checkMark(int size);

    Args _args;
    std::optional<Offer> _offer;
    bool _saving = false;
    QWidget* _save = nullptr;
    QVBoxLayout* _column = nullptr;
    int _builtWidth = 0;
    Lifetime _life;
};
