#pragma once

#include "app/page/home/home_ledger.h"
#include "app/page/home/home_ledger_text.h"
#include "common/utils/runtime/lifetime.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "common/ui/medias/image_view/url_image.h"

class ChatRoom;

// One ledger of the home list: the cover, the optional pendant animation and the content (group
// avatar with its red dot, name and time, last-message line, expense and income totals). It keeps
// the 343 : 122 shape of its width, or grows taller where larger text needs it; sizes scale with
// s = width / 375, text with t = s × √font factor.
class HomeLedgerCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kAspect = 343.0 / 122.0;
    static constexpr double kMarginH = 12;
    static constexpr double kMarginV = 6;
    static constexpr double kRadius = 8;
    static constexpr int kCoverCacheDays = 30;

    HomeLedgerCard(std::shared_ptr<ChatRoom> ledger, QWidget* parent = nullptr);

    // Shows the ledger's room (read again when it is the same one).
    void setLedger(std::shared_ptr<ChatRoom> ledger);
    const std::shared_ptr<ChatRoom>& ledger() const { return _ledger; }
    // The card's shade: every card in dark mode, the opened ledger's card in the tablet layout.
    void setActive(bool active);
    void setTabletLayout(bool tablet);
    bool isActive() const { return _active; }

    // The height of a card in a list of `width` at the current font factor: the card's shape, or
    // taller where its content (avatar row and totals in the fonts of the application) needs it.
    static int heightForListWidth(int width);
    // The drawn card inside the widget (the widget adds the margins).
    QRectF cardRect() const;
    double scale() const;
    // The avatar's box and its red dot, in the widget.
    QRectF avatarRect() const;
    bool showsRedDot() const;
    LastMessageLine lastMessageLine() const { return _line; }
    LedgerCover cover() const { return _cover; }
    // Whether the picture of a cover from the web has arrived (and is drawn).
    bool hasCoverPicture() const { return !_coverImage.isNull(); }
    UrlImage* pendant() const { return _pendant; }
    // The shade laid over the content; transparent for none.
    QColor shade() const;
    // The light veil over a dark cover in the light theme, so that the card's dark and grey texts
    // read over it; transparent over a light cover (the design's pale ones) and in the dark theme.
    QColor veil() const;
    // The opacity of white that lifts `darkest` (the darkest part of a cover) to the luminance the
    // card's texts read on: 0 for a colour light enough already.
    static double veilOpacity(const QColor& darkest);
    static constexpr double kReadableLuminance = 0.8;
    // The opacity of black that lowers `brightest` (the brightest part of a cover) to the luminance
    // the dark theme's light texts read on (3 : 1 for its main text): 0 for a dark enough colour.
    static double darkShadeOpacity(const QColor& brightest);
    static constexpr double kDarkReadableLuminance = 0.18;

Q_SIGNALS:
    void tapped(qint64 familyId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _read();
    void _placePendant();
    void _loadCover();
    void _readCoverDarkest();
    double _textScale() const;
    void _paintTotal(QPainter& painter, ChargeKind kind, const QPointF& at, double minWidth) const;

    std::shared_ptr<ChatRoom> _ledger;
    LastMessageLine _line;
    LedgerCover _cover;
    QImage _coverImage;
    QString _coverLoaded;
    // The darkest part of the cover as drawn (a colour cover over the page, a picture in cells).
    QColor _coverDarkest = Qt::white;
    QColor _coverBrightest = Qt::white;
    QPointer<UrlImage> _pendant;
    bool _active = false;
    bool _tablet = false;
    Lifetime _life;
};
