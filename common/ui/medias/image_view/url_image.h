#pragma once

#include "common/ui/medias/animation/box_fit.h"
#include "common/ui/medias/animation/lottie_view.h"
#include "common/ui/medias/image_view/gray_filtered.h"
#include "common/ui/medias/image_view/url_image_kind.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/theme/text_styles.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class ClockTimer;

// How a tint reaches the picture: given to the picture with its blend mode, or (in a web browser
// only) as a colour-matrix filter over the untinted picture.
enum class ChangeColorMode { blend, filter };

ChangeColorMode currentChangeColorMode();

struct UrlImageOptions {
    QString url;
    QString defaultUrl;
    std::optional<QColor> color;
    // Source-in: the opaque parts of the picture take the tint.
    QPainter::CompositionMode colorBlendMode = QPainter::CompositionMode_SourceIn;
    std::optional<QColor> defaultColor;
    // Unset follows the theme: darkened while it is dark.
    std::optional<bool> darkenMode;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> radius;
    bool showProgress = true;
    QString title;
    std::optional<TextStyleName> titleStyle;
    BoxFit fit = BoxFit::cover;
    int cacheDays = 7;
};

// The one image view: a text reference decides where the picture comes from (see
// classifyImageRef): a plain box in the tint, a vector animation, an asset, a web picture through
// the picture cache (with a download ring, and a red error icon that retries on a tap), or a
// local file the user picked. The picture is tinted, darkened in the dark theme, clipped to
// rounded corners and can carry a one-line caption.
class UrlImage : public QWidget {
    Q_OBJECT
public:
    enum class State { empty, loading, image, animation, failed, text };

    static constexpr int captionHeight = 30;

    explicit UrlImage(UrlImageOptions options = {}, QWidget* parent = nullptr);
    ~UrlImage() override;

    const UrlImageOptions& options() const { return _options; }
    // Takes new inputs and loads anew.
    void setOptions(UrlImageOptions options);
    // Loads the reference again (what a tap on the error icon does).
    void reload();
    // Shows a picture held in memory (tinted and darkened like any other); a null one shows the
    // failure.
    void showImage(const QImage& image);

    const ResolvedImageRef& resolved() const { return _resolved; }
    UrlImageKind kind() const { return _kind; }
    State state() const { return _state; }
    // The picture as loaded, before tint and darkening.
    const QImage& image() const { return _image; }
    // Whether the picture is darkened now (the switch, else the theme).
    bool darkened() const;
    // The picture as drawn: tinted and darkened.
    QImage renderedImage() const;
    // A colour drawn in the picture's place (the empty box's tint, the download ring, the error
    // icon, a text) as the picture's filter leaves it: darkened with the picture.
    QColor filteredColor(const QColor& colour) const;
    // Download progress of a web picture: received and total bytes (total -1 while unknown).
    std::pair<qint64, qint64> progress() const { return {_received, _total}; }
    // The text shown instead of a picture (a failed animation asset, a path that is no animation).
    const QString& text() const { return _text; }
    LottieView* animationView() const { return _animationView; }
    // The area of the picture (the view without the caption).
    QRect pictureRect() const;
    // The square of the download ring, in the view.
    QRectF progressRect() const;
    QRect errorIconRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // The state changed (a picture arrived, a load failed, ...).
    void stateChanged(UrlImage::State state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _build();
    void _setState(State state);
    void _setImage(const QImage& image);
    void _showAnimation(const std::shared_ptr<class LottieAnimation>& animation);
    void _clearAnimation();
    void _filterAnimation();
    std::optional<ColorMatrix> _filter() const;
    void _renderAsset();
    QSize _targetPixels() const;
    QCoro::Task<void> _loadWeb(int generation);
    QCoro::Task<void> _loadLocal(int generation);
    QCoro::Task<void> _loadAnimationAsset(int generation);
    QCoro::Task<void> _loadAnimationWeb(int generation);
    void _paintPicture(QPainter& painter, const QRect& box);
    void _paintRing(QPainter& painter);
    void _paintErrorIcon(QPainter& painter);
    void _paintCaption(QPainter& painter);

    UrlImageOptions _options;
    ResolvedImageRef _resolved;
    UrlImageKind _kind = UrlImageKind::empty;
    State _state = State::empty;
    QImage _image;
    mutable QImage _rendered;
    mutable QString _renderedKey;
    QString _text;
    qint64 _received = 0;
    qint64 _total = -1;
    int _generation = 0;
    ClockTimer* _spinTimer;
    int _spinAngle = 0;
    QPointer<LottieView> _animationView;
    Lifetime _life;
};
