#pragma once

#include <QWidget>

#include <functional>

class ElidedLabel;
class QVBoxLayout;

// A white card of the ledger pages with a bold title (one line, cut with an ellipsis), a check mark at its right (the ticked mark in
// the primary colour, else the empty one in grey) and the caller's lines under them. A tap anywhere
// runs the caller's action.
class LedgerChoiceCard : public QWidget {
    Q_OBJECT
public:
    // `leading` (may be null) stands before the title.
    LedgerChoiceCard(const QString& title, bool checked, std::function<void()> onTap, QWidget* leading = nullptr,
                     QWidget* parent = nullptr);

    bool isChecked() const { return _checked; }
    ElidedLabel* titleLabel() const { return _title; }
    // Where the lines under the title go.
    QVBoxLayout* body() const { return _body; }

private:
    bool _checked;
    ElidedLabel* _title;
    QVBoxLayout* _body;
};
