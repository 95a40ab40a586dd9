#pragma once

class QWidget;

// Takes `widget` off the screen and out of its parent now, and deletes it once control is back in the
// event loop. A widget replaced from inside its own event handler (a tab whose tap rebuilds its row)
// must not be deleted at once: the handler still runs on it.
void disposeLater(QWidget* widget);
