#pragma once

#include "common/utils/theme/text_styles.h"

#include <QAbstractButton>

// The buttons of the date dialog: a text action of the header, the close cross, and the full-width
// confirm pill on the yellow gradient. Painted from the theme in force at paint time.
class DateDialogButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { text, close, confirm };

    DateDialogButton(Kind kind, QString text, QWidget* parent = nullptr);

    Kind kind() const { return _kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind _kind;
};
