#pragma once

#include "common/utils/runtime/lifetime.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

class FamilyResponseMember;
class QPainter;

// A picture scaled to cover `box` and centred, clipped to corners of `radius`, `background` (when
// given) behind its transparent parts. The member views below and the chat cards' painted pictures
// draw through it, so a member looks alike wherever it shows.
void paintCoverPicture(QPainter& painter, const QRectF& box, const QImage& picture, double radius,
                       const std::optional<QColor>& background);
// The corners of a member's picture: a tenth of its side.
inline double memberIconRadius(double side) {
    return side / 10.0;
}

// A member's picture in a square of `size` logical pixels, scaled to cover it and centred, with the
// corners rounded by size / 10. The colour, when given, shows behind transparent parts of the
// picture. Web pictures come through the picture cache (kept 180 days); asset paths from the
// application's assets. In the dark theme picture and colour are darkened to 0.8, as the image view
// darkens a picture.
class MemberIconView : public QWidget {
public:
    static constexpr int cacheDays = 180;

    MemberIconView(const QString& source, std::optional<QColor> color, int size, QWidget* parent = nullptr);

    const QString& source() const { return _source; }
    qreal cornerRadius() const { return memberIconRadius(_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _loadNetworkImage();

    QString _source;
    std::optional<QColor> _color;
    int _size;
    QImage _image;
    // The picture as the dark theme shows it, made at its first dark paint.
    QImage _darkImage;
    bool _loading = false;
    Lifetime _life;
};

// A ledger member's picture (iconUrl, else icon, else the default avatar) as a size x size view: the
// one function every screen shows a member's icon with.
QWidget* getIconWidget(const FamilyResponseMember& member, std::optional<QColor> color, int size,
                       QWidget* parent = nullptr);
// The same for a member who may be unknown: the default avatar then.
QWidget* getIconWidget(const std::optional<FamilyResponseMember>& member, std::optional<QColor> color, int size,
                       QWidget* parent = nullptr);
