#pragma once

#include "app/generated/l10n.h"
#include "common/utils/convert/value_convert.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// The page a route shows until its screen is built: the app bar with the way back and the route's
// title, a picture and a note that the screen is coming, and what the route was opened with (the
// keys its screen will read, from the query or the argument map). It restyles and retexts itself
// when the theme or the language changes.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    // A title from the catalogue, read in the language of the moment.
    struct Title {
        S::Text catalogue = nullptr;
        QString text(const QObject* context) const;
    };

    // A value the route's screen reads: from the query, else the argument map (`argumentOnly`: only
    // the argument map), converted to `kind`.
    struct Key {
        QString name;
        ValueKind kind = ValueKind::text;
        bool argumentOnly = false;
    };

    struct Definition {
        QString route;
        Title title;
        QList<Key> reads;
    };

    explicit PlaceholderPage(Definition definition, QWidget* parent = nullptr);

    const Definition& definition() const { return _definition; }
    QString titleText() const;
    QString noteText() const;
    // The values read when the page was made, in the order of `reads` (null when absent).
    const QList<QVariant>& values() const { return _values; }
    bool hasBackButton() const;

    // Reads `key` from the current route.
    static QVariant read(const Key& key);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _refresh();

    Definition _definition;
    QList<QVariant> _values;
    QWidget* _appBar = nullptr;
    QToolButton* _back = nullptr;
    QLabel* _title = nullptr;
    QLabel* _picture = nullptr;
    QLabel* _headline = nullptr;
    QLabel* _note = nullptr;
    QLabel* _route = nullptr;
    QWidget* _card = nullptr;
    QLabel* _cardTitle = nullptr;
    QList<QLabel*> _keyLabels;
    QList<QLabel*> _valueLabels;
};
