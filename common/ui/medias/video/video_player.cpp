/*
 * Plays one video inside a widget. The first showEvent calls _open, which checks the source,
 * creates the playback, connects its signals and opens it; after that the signals drive the state,
 * the control row and the repaints. Painting and row placement both take the picture's place from
 * fittedRect, so the row stays on the picture's bottom edge. Until _open has created it, _playback
 * is null, and it remains so for an empty path or a local file that may not be read.
 */
#include "common/ui/medias/video/video_player.h"

#include "common/ui/medias/image_view/image_loading.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/theme/text_styles.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <limits>

namespace {

// Height of the control row and also both sides of the square toggle button.
constexpr int kRowHeight = 44;
constexpr qint64 kForwardMs = 10000;
// Videos are streamed by the player, never read whole; only where they come from is checked.
constexpr qint64 kVideoBytes = std::numeric_limits<qint64>::max();
const QColor kOnVideo(255, 255, 255);
const QColor kTextBackground(0, 0, 0, 138);  // black at 54 %

// The play or pause glyph of the toggle, drawn in white.
class PlayPauseButton : public QAbstractButton {
public:
    explicit PlayPauseButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(kRowHeight, kRowHeight);
        setCursor(Qt::PointingHandCursor);
        setCheckable(false);
    }
    void setPlaying(bool playing) {
        _playing = playing;
        update();
    }
    bool playing() const { return _playing; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Taking 12 off every side of the 44 x 44 button leaves a 20 x 20 box for the glyph.
        const QRectF box = QRectF(rect()).adjusted(12, 12, -12, -12);
        QPainterPath glyph;
        if (_playing) {
            // In the 20 wide box a bar is 6.25 wide and stands 2.4 in from its edge, which leaves
            // a gap of 2.7 between the two.
            const qreal bar = box.width() / 3.2;
            glyph.addRect(QRectF(box.left() + box.width() * 0.12, box.top(), bar, box.height()));
            glyph.addRect(QRectF(box.right() - box.width() * 0.12 - bar, box.top(), bar, box.height()));
        } else {
            glyph.moveTo(box.left() + box.width() * 0.2, box.top());
            glyph.lineTo(box.right(), box.center().y());
            glyph.lineTo(box.left() + box.width() * 0.2, box.bottom());
            glyph.closeSubpath();
        }
        painter.fillPath(glyph, kOnVideo);
    }

private:
    bool _playing = false;
};

QPushButton* textButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // A click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none;"
                                         " padding: 0 8px; font-size: 15px; }"
                                         "QPushButton:pressed { color: rgba(255,255,255,160); }"));
    return button;
}

}  // namespace

VideoPlayer2Win::VideoPlayer2Win(SelectedFile file, QString clipKey, bool autoPlay, bool showButtons,
                                       QWidget* parent)
    : QWidget(parent), _file(std::move(file)), _clipKey(std::move(clipKey)), _autoPlay(autoPlay), _showButtons(showButtons) {
    // The clip key doubles as the object name, by which the widget can be looked up; an empty key
    // leaves the name unset.
    if (!_clipKey.isEmpty()) {
        setObjectName(_clipKey);
    }
    setAttribute(Qt::WA_TranslucentBackground);
    if (_showButtons) {
        _buildRow();
    }
}

VideoPlayer2Win::~VideoPlayer2Win() = default;

// Mind the argument order: autoPlay comes before clipKey here, but after it in the constructor.
VideoPlayer2Win* videoPlayerWidget(const SelectedFile& file, bool autoPlay, const QString& clipKey, bool showButtons,
                                      QWidget* parent) {
    return new VideoPlayer2Win(file, clipKey, autoPlay, showButtons, parent);
}

void VideoPlayer2Win::setFit(BoxFit fit) {
    _fit = fit;
    update();
}

void VideoPlayer2Win::setCornerRadius(qreal radius) {
    _cornerRadius = radius;
    update();
}

QString VideoPlayer2Win::formatPosition(qint64 positionMs) {
    // Fractions of a second are cut off and a negative position counts as 0: 75900 gives 75
    // seconds, shown as 1:15. There is no hour part, so the minutes run on past 59.
    const qint64 seconds = std::max<qint64>(0, positionMs) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60);
}

QString VideoPlayer2Win::positionText() const {
    return formatPosition(_playback ? _playback->position() : 0);
}

QSize VideoPlayer2Win::sizeHint() const {
    // The hint changes when the first frame arrives or the frame size does, which is why the
    // handlers in _open call updateGeometry.
    if (_playback && !_playback->frame().isNull()) {
        return _playback->frame().size();
    }
    // Nothing to show yet: the empty box.
    return QSize(1, 1);
}

void VideoPlayer2Win::showEvent(QShowEvent*) {
    // A widget can be hidden and shown many times; the flag lets the first show alone open the
    // video, so a later one neither restarts it nor retries a failed opening.
    if (!_opened) {
        _opened = true;
        _open();
    }
}

void VideoPlayer2Win::_open() {
    const QString path = _file.fullPath();
    if (path.isEmpty()) {
        return;
    }
    QUrl source;
    // A web address goes to the player as it is, while a local path must first pass
    // readableLocalPath, and the path opened is the one that call returns.
    if (SelectedFileExtension::isWebFile(_file)) {
        Log::d(QStringLiteral("play webfile: ") + ImageLoading::loggableAddress(path));
        source = QUrl(path);
    } else {
        Log::d(QStringLiteral("play localfile: ") + path);
        const std::optional<QString> local = ImageLoading::readableLocalPath(path, kVideoBytes);
        if (!local) {
            Log::w(QStringLiteral("controller.initialize() error occurs: the file may not be read"));
            // No playback exists yet to send a failed signal, so the state is set directly.
            _setState(State::failed);
            return;
        }
        source = QUrl::fromLocalFile(*local);
    }
    _playback = VideoPlaybackFactory::create();
    VideoPlayback* playback = _playback.get();
    // The connections, like the opening state set below, come before the call to open: a playback
    // that answers inside that call is still heard, and its answer is not overwritten by the
    // opening state.
    connect(playback, &VideoPlayback::ready, this, [this] {
        _setState(State::ready);
        // Once only: a later pause by the user is never undone.
        if (_autoPlay && !_autoStarted) {
            _autoStarted = true;
            _playback->play();
        }
        updateGeometry();
        update();
    });
    connect(playback, &VideoPlayback::failed, this, [this](const QString& error) {
        // The controller never got ready: with a reason an error of its opening, else a load that failed.
        Log::w(error.isEmpty() ? QStringLiteral("video file load failed")
                               : QStringLiteral("controller.initialize() error occurs: ") + error);
        _setState(State::failed);
        update();
    });
    connect(playback, &VideoPlayback::frameChanged, this, [this] {
        // The row follows the picture's bottom edge once the picture's size is known.
        const QSize size = _playback->frame().size();
        // Frames of an unchanged size skip the layout work and just cause a repaint.
        if (size != _frameSize) {
            _frameSize = size;
            _placeRow();
            updateGeometry();
        }
        update();
    });
    connect(playback, &VideoPlayback::positionChanged, this, [this] { _refreshRow(); });
    connect(playback, &VideoPlayback::playingChanged, this, [this] { _refreshRow(); });
    // Sound goes with the controls: a player without its button row plays muted.
    playback->setMuted(!_showButtons);
    _setState(State::opening);
    // The second argument is the reverse of autoplay: a player that stays paused is ready once it
    // has a picture to show, while one that starts by itself need not wait for it.
    playback->open(source, !_autoPlay);
}

void VideoPlayer2Win::_setState(State state) {
    // Setting the same state again sends no second stateChanged. On a real change the row is
    // refreshed before the signal, so listeners find it up to date.
    if (_state == state) {
        return;
    }
    _state = state;
    _refreshRow();
    Q_EMIT stateChanged(state);
}

void VideoPlayer2Win::togglePlay() {
    if (!_playback || _state != State::ready) {
        return;
    }
    if (_playback->isPlaying()) {
        _playback->pause();
    } else {
        _playback->play();
    }
    // Updates the row at once; playingChanged refreshes it again when the playback reports the
    // change.
    _refreshRow();
}

void VideoPlayer2Win::forward() {
    if (!_playback || _state != State::ready) {
        return;
    }
    // Counted from where the playback stands now: at 5000 ms this asks for 15000.
    _playback->seek(_playback->position() + kForwardMs);
    _refreshRow();
}

// Called from the constructor, and only when buttons are wanted; otherwise _row stays null, which
// _refreshRow and _placeRow check for. The controls are children of the row and the row is a child
// of this widget, so Qt deletes them along with it.
void VideoPlayer2Win::_buildRow() {
    _row = new QWidget(this);
    _row->setObjectName(QStringLiteral("videoControlRow"));
    auto* layout = new QHBoxLayout(_row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(12);
    _positionLabel = new QLabel(formatPosition(0), _row);
    QFont font(TextStyles::fontFamily());
    // The medium headline size.
    font.setPixelSize(28);
    _positionLabel->setFont(font);
    _positionLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Room for "00:00", so the row does not shift as the time runs.
    _positionLabel->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("00:00")) + 12);
    _positionLabel->setAlignment(Qt::AlignCenter);
    _positionLabel->setStyleSheet(QStringLiteral("color: white; background: rgba(0,0,0,138); padding: 0 6px;"));
    layout->addWidget(_positionLabel, 0, Qt::AlignVCenter);
    auto* toggle = new PlayPauseButton(_row);
    _toggle = toggle;
    layout->addWidget(_toggle);
    _play = textButton(KitText::videoPlay.text(), _row);
    _pause = textButton(KitText::videoPause.text(), _row);
    _forward = textButton(KitText::videoForward.text(), _row);
    layout->addWidget(_play);
    layout->addWidget(_pause);
    layout->addWidget(_forward);
    layout->addStretch(1);
    connect(_toggle, &QAbstractButton::clicked, this, &VideoPlayer2Win::togglePlay);
    // Unlike the toggle, the two text buttons have one fixed effect each, and the row follows
    // through the playingChanged signal.
    connect(_play, &QAbstractButton::clicked, this, [this] {
        if (_playback && _state == State::ready) {
            _playback->play();
        }
    });
    connect(_pause, &QAbstractButton::clicked, this, [this] {
        if (_playback && _state == State::ready) {
            _playback->pause();
        }
    });
    connect(_forward, &QAbstractButton::clicked, this, &VideoPlayer2Win::forward);
    // Stays hidden until _refreshRow finds the ready state, so there are no controls over a video
    // that is opening or has failed.
    _row->hide();
}

void VideoPlayer2Win::_refreshRow() {
    if (_row == nullptr) {
        return;
    }
    _row->setVisible(_state == State::ready);
    _positionLabel->setText(positionText());
    // The cast holds because _buildRow, which also creates the row checked above, stores a
    // PlayPauseButton in _toggle.
    static_cast<PlayPauseButton*>(_toggle)->setPlaying(_playback && _playback->isPlaying());
    _placeRow();
}

QRectF VideoPlayer2Win::_pictureRect() const {
    const QImage frame = _playback ? _playback->frame() : QImage();
    if (frame.isNull()) {
        // Before the first frame the whole widget stands in for the picture, which puts the row at
        // the widget's bottom edge.
        return QRectF(rect());
    }
    // A covering picture can reach past the widget, so it is cut to the visible part and the row
    // lines up with what is seen.
    return fittedRect(QSizeF(frame.size()), QRectF(rect()), _fit).intersected(QRectF(rect()));
}

void VideoPlayer2Win::_placeRow() {
    if (_row == nullptr) {
        return;
    }
    const QRectF picture = _pictureRect();
    // The row lies inside the picture, along its bottom edge: a bottom at 262.5 is cut to 262 and
    // gives a top of 218.
    const int top = static_cast<int>(std::min<qreal>(picture.bottom(), height())) - kRowHeight;
    // As wide as the picture, or as the row needs when the picture is narrower.
    const int w = std::min(width(), std::max(static_cast<int>(picture.width()), _row->sizeHint().width()));
    // Centres the row on the picture, then keeps it inside the widget: with a picture centre at 60
    // and a row 200 wide, -40 becomes 0.
    const int left = std::clamp(static_cast<int>(picture.center().x()) - w / 2, 0, std::max(0, width() - w));
    // The centred position applies when the row is wider than the picture; otherwise the row
    // starts at the picture's left edge. A picture ending less than 44 from the top would give a
    // negative top, which becomes 0.
    _row->setGeometry(w > picture.width() ? left : static_cast<int>(picture.left()), std::max(0, top), w, kRowHeight);
}

void VideoPlayer2Win::resizeEvent(QResizeEvent*) {
    _placeRow();
}

void VideoPlayer2Win::paintEvent(QPaintEvent*) {
    // Nothing is drawn before the ready state or after a failure, so whatever lies behind the
    // translucent widget shows through, such as the dark tile of MediaThumbImage.
    if (!_playback || _state != State::ready) {
        return;
    }
    const QImage frame = _playback->frame();
    if (frame.isNull()) {
        return;
    }
    QPainter painter(this);
    // Low filter quality, as video pictures are drawn anyway at their own pace.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (_cornerRadius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        // The rounded corners are those of the widget, not of the picture, so a picture that
        // leaves margins around itself may keep its square corners.
        clip.addRoundedRect(QRectF(rect()), _cornerRadius, _cornerRadius);
        painter.setClipPath(clip);
    } else {
        painter.setClipRect(rect());
    }
    painter.drawImage(fittedRect(QSizeF(frame.size()), QRectF(rect()), _fit), frame);
}
