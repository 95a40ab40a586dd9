#pragma once

#include "common/utils/runtime/loading_indicator.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QVariantAnimation;

// The shared "please wait" layer: dims its host and shows a turning ring with a line of text above
// everything else in it. While shown it takes the focus, and clicks do not reach the pages below.
class LoadingOverlay : public QWidget {
    Q_OBJECT
public:
    LoadingOverlay(QWidget* host, const QString& text);

    const QString& text() const { return _text; }
    void setText(const QString& text);
    // The keys go back to where they were before it came (or nowhere), before it hides.
    void giveBackFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    QPointer<QWidget> _focusBefore;
    QVariantAnimation* _spin;
    int _angle = 0;
};

// Shows and closes one loading overlay; showing again while shown only updates the text.
class LoadingOverlayController {
public:
    void show(QWidget* host, const QString& text);
    void hide();
    bool isShowing() const { return _overlay != nullptr; }
    LoadingOverlay* overlay() const { return _overlay; }

private:
    QPointer<LoadingOverlay> _overlay;
};

// The LoadingIndicator of the application: the loading overlay ("努力加载中..." / "loading...", in
// the current language) over the main page stack. Start-up registers it in the ServiceRegistry.
class PageStackLoadingIndicator : public LoadingIndicator {
public:
    void showLoading() override;
    void hideLoading() override;
    bool isShowing() const override;

    const LoadingOverlayController& controller() const { return _controller; }

private:
    LoadingOverlayController _controller;
};
