#pragma once

#include "common/ui/medias/animation/box_fit.h"
#include "common/ui/medias/video/video_playback.h"
#include "common/utils/media/selected_file.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;

// Plays one video file, local or on the web. The same view serves every desktop: the picture at
// the video's proportions and, with buttons, a row over its bottom edge with the position as
// "m:s", a play/pause toggle, "Play", "Pause" and "Forward" (+10 s).
//
// The controller is made once, when the view is first shown, for the file it was given then, and
// disposed of when the view goes. A file that cannot be played leaves the view empty and a line in
// the log, never an error toast. Auto-play starts playback once, when the video is ready; a pause
// by the user stays.
class VideoPlayer2Win : public QWidget {
    Q_OBJECT
public:
    enum class State { none, opening, ready, failed };

    VideoPlayer2Win(SelectedFile file, QString clipKey = {}, bool autoPlay = true, bool showButtons = true,
                       QWidget* parent = nullptr);
    ~VideoPlayer2Win() override;

    const SelectedFile& file() const { return _file; }
    const QString& clipKey() const { return _clipKey; }
    bool autoPlay() const { return _autoPlay; }
    bool showButtons() const { return _showButtons; }
    // How the picture fills the view (contain unless set), and its corner radius (none unless set).
    void setFit(BoxFit fit);
    void setCornerRadius(qreal radius);

    State state() const { return _state; }
    // The controller; nullptr before the first show and for a file without a playable source.
    VideoPlayback* playback() const { return _playback.get(); }

    // "m:s" without leading zeros: 61.5 s is "1:1".
    static QString formatPosition(qint64 positionMs);
    QString positionText() const;

    // The control row's parts (nullptr without buttons).
    QWidget* controlRow() const { return _row; }
    QLabel* positionLabel() const { return _positionLabel; }
    QAbstractButton* toggleButton() const { return _toggle; }
    QAbstractButton* playButton() const { return _play; }
    QAbstractButton* pauseButton() const { return _pause; }
    QAbstractButton* forwardButton() const { return _forward; }

    // What the buttons do.
    void togglePlay();
    void forward();

    QSize sizeHint() const override;

Q_SIGNALS:
    void stateChanged(VideoPlayer2Win::State state);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _open();
    void _setState(State state);
    void _buildRow();
    void _refreshRow();
    void _placeRow();
    QRectF _pictureRect() const;

    SelectedFile _file;
    QString _clipKey;
    bool _autoPlay;
    bool _showButtons;
    BoxFit _fit = BoxFit::contain;
    qreal _cornerRadius = 0;
    State _state = State::none;
    bool _opened = false;
    bool _autoStarted = false;
    std::unique_ptr<VideoPlayback> _playback;
    QSize _frameSize;
    QWidget* _row = nullptr;
    QLabel* _positionLabel = nullptr;
    QAbstractButton* _toggle = nullptr;
    QAbstractButton* _play = nullptr;
    QAbstractButton* _pause = nullptr;
    QAbstractButton* _forward = nullptr;
};

// The player of a file: the same view on every desktop.
VideoPlayer2Win* videoPlayerWidget(const SelectedFile& file, bool autoPlay = true, const QString& clipKey = {},
                                      bool showButtons = true, QWidget* parent = nullptr);
