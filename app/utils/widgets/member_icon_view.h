#pragma once

#include "common/utils/runtime/lifetime.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

class FamilyResponseMember;

// A member's picture in a square of `size` logical pixels, scaled to cover it and centred, with the
// corners rounded by size / 10. The colour, when given, shows behind transparent parts of the
// picture. Web pictures come through the picture cache; asset paths from the application's assets.
class MemberIconView : public QWidget {
public:
    MemberIconView(const QString& source, std::optional<QColor> color, int size, QWidget* parent = nullptr);

    const QString& source() const { return _source; }
    qreal cornerRadius() const { return _size / 10.0; }
    bool isLoading() const { return _loading; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _loadNetworkImage();

    QString _source;
    std::optional<QColor> _color;
    int _size;
    QImage _image;
    bool _loading = false;
    Lifetime _life;
};

// A ledger member's picture (iconUrl, else icon, else the default avatar) as a size x size view.
QWidget* getIconView(const FamilyResponseMember& member, std::optional<QColor> color, int size,
                     QWidget* parent = nullptr);
