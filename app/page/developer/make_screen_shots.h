#pragma once

#include <QByteArray>
#include <QLocale>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>

// A frame around a page to be captured for the stores: it holds the capture's settings (scale,
// offsets, orientation, locale, device) and shows its child unchanged. Capturing is not part of it:
// nothing here takes a picture or calls the save callback.
class SimpleScreenShot : public QWidget {
    Q_OBJECT
public:
    using SaveCallback = std::function<void(const QByteArray& png)>;

    SimpleScreenShot(QWidget* child, SaveCallback onSave, bool flag, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    bool flag() const { return _flag; }
    double scale() const { return _scale; }
    QPointF offset() const { return _offset; }
    QPointF secondOffset() const { return _secondOffset; }
    Qt::Orientation orientation() const { return _orientation; }
    // "en" until the first frame, then the locale the page shows in.
    const QString& localeName() const { return _locale; }
    const QString& device() const { return _device; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _child;
    SaveCallback _onSave;
    bool _flag;
    double _scale = 0.8;
    QPointF _offset;
    QPointF _secondOffset;
    Qt::Orientation _orientation = Qt::Vertical;
    QString _locale = QStringLiteral("en");
    QString _device = QStringLiteral("iphone14promax");
    bool _framed = false;
};

class AppStartBase;
class UserController;

// The screenshot maker: the sign-in page, working with the user's controller and the start-up shell,
// in its capture frame. It writes no file.
class MakeScreenShots : public QWidget {
    Q_OBJECT
public:
    MakeScreenShots(UserController* user, AppStartBase* shell, QWidget* parent = nullptr);

    SimpleScreenShot* frame() const { return _frame; }

private:
    SimpleScreenShot* _frame;
};
