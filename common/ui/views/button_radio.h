#pragma once

#include "common/utils/runtime/rx.h"

#include <QAbstractButton>
#include <QString>

#include <functional>

// A two-state chip, 46 x 24 with corner radius 4 and the label centred in f_12_black80: filled with
// c_yellow while active, else a one-pixel c_grayDE border. Active while the value is true, or, when
// inverted, while it is false. A tap runs the action; the chip itself changes nothing. Two chips on
// one value, one inverted, make a two-way choice. A button: Tab reaches it, Space and Enter tap it.
class ButtonRadio : public QAbstractButton {
    Q_OBJECT
public:
    ButtonRadio(Rx<bool>& value, QString label, std::function<void()> onTap, bool inverted = false,
                QWidget* parent = nullptr);

    bool isActive() const;
    const QString& label() const { return _label; }
    QSize sizeHint() const override { return {46, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Rx<bool>& _value;
    QString _label;
    std::function<void()> _onTap;
    bool _inverted;
};
