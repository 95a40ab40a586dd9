#pragma once

#include <QObject>
#include <QString>

// The text of a form field, owned by the screen: the screen reads and sets it, the field shows and
// edits it. `changed` reports every change, whoever made it.
class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QString text = {}, QObject* parent = nullptr) : QObject(parent), _text(std::move(text)) {}

    const QString& text() const { return _text; }
    void setText(const QString& text) {
        if (text == _text) {
            return;
        }
        _text = text;
        Q_EMIT changed(_text);
    }
    void clear() { setText(QString()); }

Q_SIGNALS:
    void changed(const QString& text);

private:
    QString _text;
};
