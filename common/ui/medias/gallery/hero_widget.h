#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class ClockAnimation;

// A view that takes part in the flight of a picture between two pages: the thumbnail a gallery is
// opened from and the gallery's page carry the same tag ("image:" and the index), and the picture
// flies from the one's place to the other's while the gallery opens, and back while it closes.
class HeroWidget : public QWidget {
    Q_OBJECT
public:
    HeroWidget(QWidget* child, QString tag, QWidget* parent = nullptr);
    ~HeroWidget() override;

    const QString& tag() const { return _tag; }
    QWidget* child() const { return _child; }

    // The tag of the picture at `index` of a gallery.
    static QString imageTag(int index);

    // The other side of a flight for `page`, a page of the main page stack (none: the page about to
    // be opened on it): the element tagged `tag` on the nearest page below, as it looks and where
    // it lies (pages fill the stack), with that page's picture for the backdrop. None when that
    // page holds no such element.
    struct Side {
        QPixmap child;
        QRectF rect;
        QPixmap backdrop;
    };
    static std::optional<Side> sideBelow(const QWidget* page, const QString& tag);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString _tag;
    QWidget* _child;
};

// One flight over a page (its whole area): the picture flying between the two rectangles. Opening,
// only the gallery's picture (the other side's until the gallery has its own) goes from `from` to
// `to`, above the gallery rising from the bottom. Closing, over the page below as the backdrop
// under a black veil, the value runs back from 1 to 0: the other side's picture, at the size of
// `from` and centred, cut to where the picture is, at opacity 1 - t under the gallery's at opacity
// t, while the veil lightens. It runs on the clock seam.
class HeroFlight : public QWidget {
    Q_OBJECT
public:
    static constexpr int durationMs = 300;

    struct Ends {
        Ends() = default;
        HeroWidget::Side other;
        QImage gallery;  // the gallery's picture, null while it is not loaded
        QRectF from;
        QRectF to;
        bool closing = false;
    };

    HeroFlight(Ends ends, QWidget* page);

    void start();
    const Ends& ends() const { return _ends; }
    const QRectF& from() const { return _ends.from; }
    const QRectF& to() const { return _ends.to; }
    bool isClosing() const { return _ends.closing; }
    // The animation's value t (0..1).
    qreal value() const { return _t; }
    // Where the picture is now.
    QRectF currentRect() const;

Q_SIGNALS:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ends _ends;
    qreal _t = 0;
    qreal _progress = 0;
    bool _done = false;
    ClockAnimation* _animation;
};
