#pragma once

#include <QList>
#include <QPushButton>
#include <QString>

// The first of `buttons` labelled `text` (tests press the developer pages' buttons by label).
inline QPushButton* buttonLabelled(const QList<QPushButton*>& buttons, const QString& text) {
    for (QPushButton* button : buttons) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}
