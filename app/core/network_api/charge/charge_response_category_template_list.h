/*
 * Declares the records for category templates: a template with its descriptive fields and an
 * immutable list of the categories it offers. Apart from parentId, the fields of an offered
 * category are required, whereas those of ChargeResponseCategoryItem are all optional, so the two
 * shapes are not interchangeable.
 */
#pragma once

#include "common/utils/data_model/record.h"

// One category of a template offered when a ledger is created.
#define CHARGE_RESPONSE_CATEGORY_TEMPLATE_LIST_SUB_ITEM_FIELDS(F) \
    F(qint64, atcId, required)                                    \
    F(qint64, atId, required)                                     \
    F(QString, categoryKey, required)                             \
    F(qint64, categoryId, required)                               \
    F(QString, categoryName, required)                            \
    F(qint64, parentId, optional)                                 \
    F(qint64, sort, required)                                     \
    F(qint64, iconId, required)                                   \
    F(qint64, type, required)                                     \
    F(QString, iconUrl, required)
// This record has to be declared before the template's record below, because the categoryList
// field there names it as its element type.
QB_RECORD(ChargeResponseCategoryTemplateListSubItem, CHARGE_RESPONSE_CATEGORY_TEMPLATE_LIST_SUB_ITEM_FIELDS)

// A category template; a template without "categoryList" reads with no categories.
#define CHARGE_RESPONSE_CATEGORY_TEMPLATE_LIST_FIELDS(F) \
    F(qint64, atId, required)                            \
    F(QString, atName, required)                         \
    F(QString, atDesc, optional)                         \
    F(QString, bgImage, optional)                        \
    F(ImmutableList<ChargeResponseCategoryTemplateListSubItem>, categoryList, required)
QB_RECORD(ChargeResponseCategoryTemplateList, CHARGE_RESPONSE_CATEGORY_TEMPLATE_LIST_FIELDS)
