#pragma once

#include "engine/app_library.h"
#include "engine/view/engine_view.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// The engine's view on Qt. The application library draws into the host's top-level window itself,
// so that window is the view; a frame is a paint of it, or, while it is still hidden, a render of it
// off screen (a hidden window never paints, and the host shows it only after a frame).
class QtEngineView : public QObject, public EngineView {
public:
    explicit QtEngineView(QWidget* window);
    ~QtEngineView() override;

    bool create(int width, int height, const EngineProject& project) override;
    NativeWindow nativeWindow() const override;
    bool registerPlugin(std::string_view name) override;
    void setNextFrameCallback(std::function<void()> callback) override;
    void forceRedraw() override;
    // Qt delivers the window's events to the application itself: nothing is left to offer here.
    std::optional<std::intptr_t> handleWindowMessage(NativeWindow window, unsigned message, std::uintptr_t wparam,
                                                     std::intptr_t lparam) override;
    void reloadSystemFonts() override;

    // The plugins registered so far, in order.
    const std::vector<std::string>& registeredPlugins() const { return _plugins; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _frameDrawn();

    QPointer<QWidget> _window;
    AppLibrary _library;
    bool _running = false;
    std::vector<std::string> _plugins;
    std::function<void()> _nextFrame;
};
