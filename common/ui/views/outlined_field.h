#pragma once

#include <QColor>
#include <QMargins>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

// A one-line text field in a rounded outline with a label, as a Material outlined field: the label
// stands inside the empty field in place of the hint, and moves up into a gap of the outline while the
// field has the focus or holds text, when the hint shows inside. A leading icon, when given, stands
// inside the outline before the text. The outline and the raised label take the focus colour while
// the field has the focus.
class OutlinedField : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor text;
        QColor hint;
        QColor border;
        QColor focus;
        int radius = 6;
        int fontPixelSize = 15;
        int labelPixelSize = 12;
        QMargins padding{10, 8, 10, 8};
    };

    OutlinedField(QString label, QString hint, QPixmap leading, Look look, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return _edit; }
    const QString& label() const { return _label; }
    // The leading icon's view, or null.
    QLabel* leadingIcon() const { return _icon; }
    // Whether the label stands in the outline's gap (focused or filled) rather than inside.
    bool isLabelRaised() const;
    // Where the raised label is drawn, in the field.
    QRect labelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _follow();
    QFont _labelFont() const;
    int _top() const;

    QString _label;
    QString _hint;
    Look _look;
    QLineEdit* _edit;
    QLabel* _icon = nullptr;
};
