#include "common/utils/speech/audio_source.h"

#include "common/utils/logger/log.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

MicrophoneAudioSource::MicrophoneAudioSource(QObject* parent) : AudioSource(parent) {}

MicrophoneAudioSource::~MicrophoneAudioSource() {
    if (_source) {
        _source->stop();
    }
}

bool MicrophoneAudioSource::start() {
    if (isRecording()) {
        return true;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        Log::w(QStringLiteral("recorder: no audio input"));
        return false;
    }
    // Qt's 16-bit samples are in the machine's byte order, which is little-endian on every target.
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        Log::w(QStringLiteral("recorder: %1 cannot record 16 kHz mono 16-bit audio").arg(device.description()));
        return false;
    }
    _source = std::make_unique<QAudioSource>(device, format);
    _device = _source->start();
    if (_device == nullptr || _source->error() != QAudio::NoError) {
        Log::w(QStringLiteral("recorder: %1 did not start (error %2)")
                   .arg(device.description())
                   .arg(static_cast<int>(_source->error())));
        _source.reset();
        _device = nullptr;
        return false;
    }
    connect(_device, &QIODevice::readyRead, this, &MicrophoneAudioSource::_readAvailable);
    return true;
}

void MicrophoneAudioSource::stop() {
    if (!_source) {
        return;
    }
    _readAvailable();
    _source->stop();
    _source.reset();
    _device = nullptr;
}

bool MicrophoneAudioSource::isRecording() const {
    return _source != nullptr;
}

void MicrophoneAudioSource::_readAvailable() {
    if (_device == nullptr) {
        return;
    }
    const QByteArray data = _device->readAll();
    if (!data.isEmpty()) {
        Q_EMIT chunk(data);
    }
}
