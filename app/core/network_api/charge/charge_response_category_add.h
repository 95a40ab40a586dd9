/*
 * Declares the record that holds the category the server reports back after adding one.
 */
#pragma once

#include "common/utils/data_model/record.h"

// The answer of adding a category; the caller only tests whether the call succeeded.
#define CHARGE_RESPONSE_CATEGORY_ADD_FIELDS(F) \
    F(QString, categoryKey, required)          \
    F(qint64, categoryId, required)            \
    F(QString, categoryName, required)         \
    F(QString, categoryShortName, optional)    \
    F(qint64, parentId, optional)              \
    F(qint64, sort, required)                  \
    F(qint64, iconId, required)                \
    F(qint64, type, required)                  \
    F(qint64, familyId, required)              \
    F(QString, addTime, optional)              \
    F(QString, updateTime, optional)           \
    F(qint64, status, required)                \
    F(QString, keywords, optional)
// The source file expands QB_RECORD_IMPL over this same field list, so a field is added or changed
// in the list alone and both expansions follow.
QB_RECORD(ChargeResponseCategoryAdd, CHARGE_RESPONSE_CATEGORY_ADD_FIELDS)
