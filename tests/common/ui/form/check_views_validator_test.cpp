#include "common/ui/form/base_validator.h"
#include "common/utils/validation/input_validators.h"

#include "tests/support/recording_toast.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A form field as the user-form kit builds them: a line edit with its own validator; a failure
// shows the message as an error toast and takes the focus.
class TextField : public BaseValidator {
public:
    TextField(QString text, std::function<std::optional<QString>(const QString&)> validator, QWidget* parent)
        : BaseValidator(parent), edit(new QLineEdit(text, this)), _validator(std::move(validator)) {
        (new QVBoxLayout(this))->addWidget(edit);
    }

    bool checkValidator() override {
        ++checks;
        if (const auto message = _validator(edit->text())) {
            edit->setFocus();
            ToastUtils::error(*message);
            return false;
        }
        return true;
    }

    QLineEdit* edit;
    int checks = 0;

private:
    std::function<std::optional<QString>(const QString&)> _validator;
};

class AmountField : public TextField {
public:
    using TextField::TextField;
};

class CheckViewsValidatorTest : public ::testing::Test {
protected:
    TextField* add(QWidget* parent, const QString& text) {
        auto* field = new TextField(text, phoneNumberValidator, parent);
        parent->layout()->addWidget(field);
        return field;
    }

    ScopedRecordingToast toasts;
};

TEST_F(CheckViewsValidatorTest, StopsAtTheFirstFailingFieldInTreeOrder) {
    QWidget form;
    (new QVBoxLayout(&form));
    auto* group = new QWidget(&form);
    new QVBoxLayout(group);
    form.layout()->addWidget(group);
    // The first field sits inside a group: depth first, it still comes first.
    TextField* first = add(group, QStringLiteral("12"));
    TextField* second = add(&form, QStringLiteral("13812345678"));
    TextField* third = add(&form, QStringLiteral("abc"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    third->edit->setFocus();

    EXPECT_FALSE(checkViewsValidator(&form));
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("请输入正确的手机号码")});
    EXPECT_EQ(toasts->shown[0].kind, ToastKind::error);
    EXPECT_TRUE(first->edit->hasFocus());
    EXPECT_EQ(second->checks, 0);
    EXPECT_EQ(third->checks, 0);

    // Fixed, the next failure is the third field's.
    first->edit->setText(QStringLiteral("13912345678"));
    EXPECT_FALSE(checkViewsValidator(&form));
    EXPECT_TRUE(third->edit->hasFocus());
    EXPECT_EQ(second->checks, 1);
    EXPECT_EQ(toasts->shown.size(), 2u);

    third->edit->setText(QStringLiteral("15012345678"));
    EXPECT_TRUE(checkViewsValidator(&form));
    EXPECT_EQ(toasts->shown.size(), 2u);
}

TEST_F(CheckViewsValidatorTest, KindsAndEmptyForms) {
    QWidget form;
    new QVBoxLayout(&form);
    EXPECT_TRUE(checkViewsValidator(&form));
    EXPECT_TRUE(checkViewsValidator(nullptr));

    TextField* plain = add(&form, QStringLiteral("bad"));
    auto* amount = new AmountField(QStringLiteral("13812345678"), phoneNumberValidator, &form);
    form.layout()->addWidget(amount);
    // Only fields of the asked kind are checked.
    EXPECT_TRUE(checkViewsValidator<AmountField>(&form));
    EXPECT_EQ(plain->checks, 0);
    EXPECT_EQ(amount->checks, 1);
    EXPECT_FALSE(checkViewsValidator(&form));
    // The node itself is not one of its fields.
    EXPECT_TRUE(checkViewsValidator(plain));
}

}  // namespace
