#pragma once

#include "app/core/init/privacy_gate.h"
#include "common/ui/router/page_stack.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// The root of the application's views. It holds the navigator (the main page stack) and wraps it,
// from the inside out, in the privacy gate, a fixed text size (the platform's font size setting
// does not scale text; only the application's own font scaling does) and, outside product builds,
// the flavour ribbon; a build with assertions carries the "DEBUG" band. The toast host and the
// loading overlay are the main window's overlays, laid over it by start-up; the privacy gate's lock
// covers them.
//
// A change of the theme or the language rebuilds the root: the catalogue is provided anew, the
// title follows, and every view that asked (`onRebuild`) restyles and retexts itself in place. The
// navigator and its page stack stay as they are.
class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int fixedTextPixelSize = 14;

    explicit MyApp(QWidget* parent = nullptr);
    ~MyApp() override;

    // The root registered last (each registers itself, not owned); nullptr before one exists.
    static MyApp* current();

    PageStack* navigator() const { return _navigator; }
    PrivacyGate* privacyGate() const { return _privacyGate; }
    // The application's title in the current language ("APP_TITLE").
    QString title() const;
    int buildCount() const { return _builds; }

    // Opens the initial route ("/splash") on the navigator.
    void showInitialRoute();

    // Calls `refresh` after every rebuild of the current root while `view` lives.
    static void onRebuild(QWidget* view, std::function<void()> refresh);

    // Rebuilds at once (normally done from the event loop after a theme or language change).
    void rebuild();

Q_SIGNALS:
    void rebuilt();

private:
    void _scheduleRebuild();

    QPointer<PageStack> _navigator;
    QPointer<PrivacyGate> _privacyGate;
    int _themeListener = 0;
    bool _pending = false;
    int _builds = 1;
};
