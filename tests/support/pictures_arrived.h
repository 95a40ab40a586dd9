#pragma once

// Waits for the pictures a screen loads (from the server, the picture cache or the disk), so that a
// grab taken after it shows them rather than their stand-ins. Link the image view area.

#include "common/ui/medias/image_view/url_image.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

// Runs the event loop until no picture view below `root` is loading and `alsoLoading` (other
// pictures the screen draws itself, when given) says nothing is either, `mostMs` of real time at
// most, what their arrival posted delivered. Whether they have all arrived (or failed).
inline bool picturesArrived(const QWidget* root, const std::function<bool()>& alsoLoading = {}, int mostMs = 10000) {
    const auto loading = [&] {
        if (alsoLoading && alsoLoading()) {
            return true;
        }
        const QList<UrlImage*> views = root->findChildren<UrlImage*>();
        return std::any_of(views.begin(), views.end(),
                           [](const UrlImage* view) { return view->state() == UrlImage::State::loading; });
    };
    QElapsedTimer waited;
    waited.start();
    // What an arrival posts may ask for more (a page rebuilt with the answer it waited for).
    do {
        while (loading() && waited.elapsed() < mostMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    } while (loading() && waited.elapsed() < mostMs);
    return !loading();
}
