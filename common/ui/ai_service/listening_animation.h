#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class ClockTimer;

// The moving picture of the listening panel: a microphone in a yellow disc with sound rings
// spreading from it. It stands in for the panel's animation file until the image view can play
// animation files; `asset` is the file it stands for.
class ListeningAnimation : public QWidget {
    Q_OBJECT
public:
    explicit ListeningAnimation(QString asset, QWidget* parent = nullptr);
    ~ListeningAnimation() override;

    const QString& asset() const { return _asset; }
    // 0..1 through one cycle of the rings.
    double phase() const { return _phase; }

    static constexpr int cycleMs = 1200;
    static constexpr int frameMs = 40;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString _asset;
    double _phase = 0;
    std::unique_ptr<ClockTimer> _frames;
};
