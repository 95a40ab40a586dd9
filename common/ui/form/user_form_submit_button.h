#pragma once

#include "common/utils/runtime/rx.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

// The submit button of forms: a pill of the given height (50 by default) filled with the yellow
// gradient l_gd1_yellow while the value is true and the paler l_gd2_yellow while it is false, the
// label centred in f_b_17_black80. It can be pressed in both looks; callers that need a button that
// does nothing check their own state in the action.
class UserFormSubmitButton : public QAbstractButton {
    Q_OBJECT
public:
    UserFormSubmitButton(Rx<bool>& active, QString label, std::function<void()> onPressed, int height = 50,
                         std::optional<int> width = std::nullopt, QWidget* parent = nullptr);

    bool isActiveLook() const { return _active.value(); }
    // A new fixed width (a share of the window's, following it).
    void setWidth(int width);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter presses it as Space does: it is its form's default button.

private:
    Rx<bool>& _active;
    int _height;
    std::optional<int> _width;
};
