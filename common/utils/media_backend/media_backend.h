#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// Video playback, the microphone and the key click come from a plugin library of their own (libqb_media.so beside
// the application library), loaded the first time a video opens, a recording starts or a key clicks: Qt Multimedia
// and the sound server's client under it are some twenty libraries that no start-up needs.
//
// The plugin and the application library meet only through the plain interfaces below (no QObject
// crosses between them: each library has its own copies of the classes it compiles).
namespace media_backend {

struct VideoEvents {
    std::function<void()> ready;
    std::function<void(const QString& error)> failed;
    std::function<void(qint64 positionMs)> positionChanged;
    std::function<void(bool playing)> playingChanged;
    std::function<void(const QImage& frame)> frameChanged;
};

// One video file's player; the events arrive on the thread that made it.
class Video {
public:
    virtual ~Video() = default;
    virtual void open(const QUrl& source, bool firstFrame) = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;
};

// The system's default audio input: 16 kHz, one channel, signed 16-bit little-endian samples.
class Microphone {
public:
    virtual ~Microphone() = default;
    // Empty when recording started, else why not.
    virtual QString start() = 0;
    // Hands over what the input still holds, then stops.
    virtual void stop() = 0;
    virtual bool isRecording() const = 0;
};

using ChunkHandler = std::function<void(const QByteArray& chunk)>;

// A short click on the system's default audio output, as keys make. Made on the UI thread, which
// must run an event loop (the sound loads and plays on it).
class Click {
public:
    virtual ~Click() = default;
    // Starts the click; false when it cannot sound (no audio output, or the sound did not load).
    virtual bool play() = 0;
    // Whether the sound has loaded and can be played.
    virtual bool isLoaded() const = 0;
};

// What the plugin answers from its one entry point.
struct Api {
    int version = 0;
    std::unique_ptr<Video> (*makeVideo)(VideoEvents events) = nullptr;
    std::unique_ptr<Microphone> (*makeMicrophone)(ChunkHandler chunk) = nullptr;
    std::unique_ptr<Click> (*makeClick)() = nullptr;
};

inline constexpr int kApiVersion = 2;
// The plugin's exported C function: `const media_backend::Api* qb_media_backend_api()`.
inline constexpr char kEntryPoint[] = "qb_media_backend_api";
inline constexpr char kLibraryName[] = "qb_media";

// The plugin's table, loaded on the first call (from the folder of the library holding this code,
// else from the build's bundle); nullptr when it is missing or of another version (logged once).
const Api* api();

}  // namespace media_backend
