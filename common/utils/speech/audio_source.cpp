/*
 * Records through the media plugin's microphone, which is made when first needed and kept for
 * later starts, and forwards its data as `chunk` signals.
 */
#include "common/utils/speech/audio_source.h"

#include "common/utils/logger/log.h"

MicrophoneAudioSource::MicrophoneAudioSource(QObject* parent) : AudioSource(parent) {}

MicrophoneAudioSource::~MicrophoneAudioSource() = default;

bool MicrophoneAudioSource::start() {
    if (isRecording()) {
        return true;
    }
    if (!_microphone) {
        const media_backend::Api* media = media_backend::api();
        if (media == nullptr) {
            return false;
        }
        _microphone = media->makeMicrophone([this](const QByteArray& data) { Q_EMIT chunk(data); });
    }
    // An empty string means the device started; after an error the microphone object stays, so a
    // later call can try again.
    if (const QString error = _microphone->start(); !error.isEmpty()) {
        Log::w(QStringLiteral("recorder: %1").arg(error));
        return false;
    }
    return true;
}

void MicrophoneAudioSource::stop() {
    if (_microphone) {
        _microphone->stop();
    }
}

bool MicrophoneAudioSource::isRecording() const {
    return _microphone && _microphone->isRecording();
}
