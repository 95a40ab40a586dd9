#pragma once

#include "common/utils/runtime/lifetime.h"

#include <QImage>
#include <QWidget>

#include <qcoro/qcorotask.h>

class ClockTimer;

// A small picture view for files being loaded: a spinning indicator while the picture comes,
// "加载失败" / "Failed" when none comes, else the picture covering or fitted inside the box.
class ImagePreviewView : public QWidget {
    Q_OBJECT
public:
    enum class Fit { cover, contain };
    enum class State { loading, failed, image };

    explicit ImagePreviewView(Fit fit, QWidget* parent = nullptr);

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
