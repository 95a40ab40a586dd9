#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

// A titled section of the preview's tool panel: rows with a title, an optional subtitle and an
// optional trailing view, each tappable when it has an action. A row's key is its object name.
class PreviewSection : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString key;
        QString title;
        std::optional<QString> subtitle = std::nullopt;
        QWidget* trailing = nullptr;
        std::function<void()> onTap = {};
        // A view in place of the title and subtitle (the slider row).
        QWidget* content = nullptr;
    };

    explicit PreviewSection(QString title, QWidget* parent = nullptr);

    const QString& title() const { return _title; }
    // Adds a row; gives it for later updates.
    QWidget* addRow(Row row);
    // The row with this key, or nullptr.
    QWidget* row(const QString& key) const;
    // The title and subtitle labels of a row (nullptr for a row that has none).
    static QLabel* titleOf(QWidget* row);
    static QLabel* subtitleOf(QWidget* row);
    // Enables or disables a row's tap.
    static void setRowEnabled(QWidget* row, bool enabled);

    // A small text button ("Toggle", "Back") for a row's trailing place.
    static QWidget* textButton(const QString& text, std::function<void()> onTap);
    // A glyph of the icon font in the palette's black-60, `size` pixels high.
    static QLabel* glyph(const QString& name, int size = 22);

private:
    QString _title;
    QVBoxLayout* _rows;
    QList<QWidget*> _rowList;
};
