#pragma once

#include "common/utils/media/selected_file.h"
#include "common/utils/runtime/lifetime.h"

#include <QImage>
#include <QWidget>

#include <qcoro/qcorotask.h>

class ClockTimer;
class SelectedFileController;

// A small picture view for files being loaded: a spinning indicator while the picture comes,
// "加载失败" / "Failed" when none comes, else the picture covering or fitted inside the box.
class ImagePreviewView : public QWidget {
    Q_OBJECT
public:
    enum class Fit { cover, contain };
    enum class State { loading, failed, image };

    explicit ImagePreviewView(Fit fit, QWidget* parent = nullptr);

    // A 40 x 40 preview of `file`, or nullptr for video, audio and files with nothing to show.
    static ImagePreviewView* ofFile(const SelectedFile& file, QWidget* parent = nullptr);
    // A view that follows the controller's selection (the controller outlives it): an indicator
    // while loading, the failure text without a picture, else the picture fitted inside its box.
    static ImagePreviewView* ofSelection(SelectedFileController& controller, QWidget* parent = nullptr);

    // Shows the indicator until the task gives its picture; a later load supersedes one still running.
    void load(QCoro::Task<QImage> task);
    // A null image shows the failure text.
    void setImage(const QImage& image);

    State state() const { return _state; }
    const QImage& image() const { return _image; }
    QString failedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> _await(QCoro::Task<QImage> task, int generation);
    void _setLoading();

    Fit _fit;
    State _state = State::loading;
    QImage _image;
    ClockTimer* _spinTimer;
    int _angle = 0;
    int _generation = 0;
    Lifetime _life;
};
