#pragma once

#include "common/utils/media_backend/media_backend.h"

#include <QByteArray>
#include <QObject>

#include <memory>

// Where the recorder's audio comes from: 16 kHz, one channel, signed 16-bit little-endian samples,
// no header, in chunks of the source's choosing. The application records from the microphone;
// tests replay a buffer.
class AudioSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts delivering chunks; false when there is nothing to record from.
    virtual bool start() = 0;
    // Delivers what the source still holds, then stops; nothing arrives afterwards.
    virtual void stop() = 0;
    virtual bool isRecording() const = 0;

Q_SIGNALS:
    void chunk(const QByteArray& data);
};

// The system's default audio input, through the media plugin (nothing to record from without it).
class MicrophoneAudioSource : public AudioSource {
    Q_OBJECT
public:
    explicit MicrophoneAudioSource(QObject* parent = nullptr);
    ~MicrophoneAudioSource() override;

    bool start() override;
    void stop() override;
    bool isRecording() const override;

private:
    std::unique_ptr<media_backend::Microphone> _microphone;
};
