#pragma once

#include <QWidget>

// The listening panel's volume level: a bar 80 by 12 with round ends, filled from the left in the
// palette's yellow on light grey, 0 empty and 1 full.
class VoiceVolumeBar : public QWidget {
    Q_OBJECT
public:
    explicit VoiceVolumeBar(QWidget* parent = nullptr);

    double value() const { return _value; }
    // Clamped to 0..1.
    void setValue(double value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _value = 0;
};
