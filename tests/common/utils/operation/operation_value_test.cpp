/*
 * Checks that an operation prints as its enum name followed by its value, with null standing for
 * an absent one, and that enum names convert to text and back.
 */
#include "common/utils/operation/operation_value.h"

#include <gtest/gtest.h>

namespace {

TEST(OperationValue, TextForm) {
    EXPECT_EQ((OperationValue<QString>{OperationEnum::submit, QStringLiteral("abc")}).toString(),
              "OperationEnum.submit: abc");
    EXPECT_EQ((OperationValue<int>{OperationEnum::cancel, std::nullopt}).toString(), "OperationEnum.cancel: null");
    EXPECT_EQ((OperationValue<int>{OperationEnum::back, 3}).toString(), "OperationEnum.back: 3");
    EXPECT_EQ((OperationValue<bool>{OperationEnum::confirm, true}).toString(), "OperationEnum.confirm: true");
}

TEST(OperationEnum, RouteArgumentNames) {
    // Keyword-named values travel under their plain names.
    EXPECT_EQ(enumName(OperationEnum::delete_), "delete");
    EXPECT_EQ(enumName(OperationEnum::export_), "export");
    EXPECT_EQ(enumFromString<OperationEnum>("edit"), OperationEnum::edit);
    EXPECT_EQ(enumFromString<OperationEnum>("delete"), OperationEnum::delete_);
    EXPECT_EQ(enumFromString<OperationEnum>("locked"), OperationEnum::locked);
    // The fixed count makes this test fail when a name is added or removed, so such a change has
    // to be made here as well.
    EXPECT_EQ(EnumNames<OperationEnum>::values().size(), 37u);
}

}  // namespace
