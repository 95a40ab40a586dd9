#pragma once

#include "common/utils/media/selected_file.h"

#include <QWidget>

#include <optional>

class UrlImage;
class VideoPlayer2Win;

// The 40 x 40 thumbnail of a picked file, corners of radius 8: a picture shows itself (or its
// thumbnail); a video shows its thumbnail picture, or else a paused player on its first picture,
// under a white video icon.
class MediaThumbImage : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 40;
    static constexpr int radius = 8;
    static constexpr int videoIconSide = 25;
    static constexpr const char* videoIconAsset = "assets/images/video_icon.png";

    MediaThumbImage(std::optional<SelectedFile> thumbnail, SelectedFile media, QWidget* parent = nullptr);

    // The thumbnail file when it is a video, else the media file.
    bool isVideo() const { return _isVideo; }
    // The file the picture is taken from (none for a video without a picture).
    const std::optional<SelectedFile>& pictureSource() const { return _pictureSource; }

    UrlImage* preview() const { return _preview; }
    VideoPlayer2Win* player() const { return _player; }
    UrlImage* videoIcon() const { return _videoIcon; }

    // Which file gives the picture, first that applies: the thumbnail when it is a picture, the
    // media file when it is one, and for anything but a video the thumbnail, else the media file.
    static std::optional<SelectedFile> choosePictureSource(const std::optional<SelectedFile>& thumbnail,
                                                           const SelectedFile& media, bool isVideo);
    static bool chooseIsVideo(const std::optional<SelectedFile>& thumbnail, const SelectedFile& media);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _isVideo;
    std::optional<SelectedFile> _pictureSource;
    UrlImage* _preview = nullptr;
    VideoPlayer2Win* _player = nullptr;
    UrlImage* _videoIcon = nullptr;
};
