#pragma once

#include <QGraphicsEffect>

// Clips a widget and everything drawn inside it to rounded corners with smooth edges: the corners of
// dialog boxes and of clipped pictures, which their children would otherwise paint square.
class RoundedClipEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit RoundedClipEffect(double radius, QObject* parent = nullptr);
    // Only the top corners rounded (bottom sheets).
    static RoundedClipEffect* topCorners(double radius, QObject* parent = nullptr);

    double radius() const { return _radius; }
    void setRadius(double radius);

protected:
    void draw(QPainter* painter) override;

private:
    double _radius;
    bool _topOnly = false;
};
