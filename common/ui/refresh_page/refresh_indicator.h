#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

class ClockTimer;

// Where a pull-to-refresh indicator is in its round: pulled (not far enough yet), armed (released
// now it would load), processing, and the three endings it shows a text for.
enum class RefreshIndicatorMode { inactive, drag, armed, processing, processed, failed, noMore };

// The texts of an indicator in the current language.
struct RefreshIndicatorTexts {
    QString drag;
    QString armed;
    QString processing;
    QString processed;
    QString noMore;
    QString failed;
    // "%T" stands for the time of the last load.
    QString message;
    bool showMessage = false;
};

// The localised pull-to-refresh indicator: an icon in the palette's yellow beside its state text in
// f_12_black60 and, when it shows one, the message ("最后加载于%T") in f_12_black40 below. Texts and
// colours are read when painted, so it follows the language and the brightness.
class RefreshIndicator : public QWidget {
    Q_OBJECT
public:
    struct Settings {
        // How far it must be pulled to load.
        int triggerDistance = 56;
        // How long it shows its ending text.
        int resultDurationMs = 1000;
        Qt::Alignment alignment = Qt::AlignHCenter;
    };

    RefreshIndicatorMode mode() const { return _mode; }
    void setMode(RefreshIndicatorMode mode);
    // The time the message names; none: the message shows no time.
    void setLastLoaded(const QDateTime& time);
    const QDateTime& lastLoaded() const { return _lastLoaded; }

    virtual RefreshIndicatorTexts texts() const = 0;
    const Settings& settings() const { return _settings; }
    // The state text of the current mode.
    QString stateText() const;
    // The message with the time filled in; empty when this indicator shows none or nothing has
    // loaded yet.
    QString messageText() const;

    QSize sizeHint() const override;

protected:
    RefreshIndicator(Settings settings, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    Settings _settings;
    RefreshIndicatorMode _mode = RefreshIndicatorMode::inactive;
    QDateTime _lastLoaded;
    // Turns the icon while processing.
    QPointer<ClockTimer> _spin;
    int _angle = 0;
};

// The header of every pull-to-refresh list: centred, loads at a pull of 56 pixels, shows its ending
// for one second, with the time of the last load.
class RefreshHeader : public RefreshIndicator {
    Q_OBJECT
public:
    explicit RefreshHeader(QWidget* parent = nullptr);
    RefreshIndicatorTexts texts() const override;
    static RefreshIndicatorTexts headerTexts();
};

// The load-more footer: at the start of the row, loads at a pull of 70 pixels, shows its ending for
// no time, without the message.
class RefreshFooter : public RefreshIndicator {
    Q_OBJECT
public:
    explicit RefreshFooter(QWidget* parent = nullptr);
    RefreshIndicatorTexts texts() const override;
    static RefreshIndicatorTexts footerTexts();
};
