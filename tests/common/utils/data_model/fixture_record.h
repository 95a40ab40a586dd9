#pragma once

// A record with every kind of field, for the tests of the record framework.

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/data_model/record.h"

enum class FixtureKind { none, income, expense };
QB_ENUM_NAMES(FixtureKind, none, income, expense)

#define FIXTURE_INNER_FIELDS(F) \
    F(QString, label, required) \
    F(qint64, count, optional)
QB_RECORD(FixtureInner, FIXTURE_INNER_FIELDS)

#define FIXTURE_FIELDS(F)                                     \
    F(QString, code, required)                                \
    F(QString, note, optional)                                \
    F(qint64, amount, optional)                               \
    F(double, rate, optional)                                 \
    F(bool, active, optional, byDefault(true))                \
    F(QDateTime, createdAt, optional)                         \
    F(FixtureKind, kind, optional)                            \
    F(FixtureInner, inner, optional)                          \
    F(ImmutableList<QString>, tags, required)                 \
    F(ImmutableList<FixtureInner>, items, optional)           \
    F(ImmutableMap<std::optional<qint64>>, counts, optional)  \
    F(QString, token, optional, secret)                       \
    F(qint64, dbId, optional, jsonKey("id"))
QB_RECORD(Fixture, FIXTURE_FIELDS)

// A record whose nested record is required: it builds from the (possibly empty) nested builder.
#define FIXTURE_HOLDER_FIELDS(F) F(FixtureInner, inner, required)
QB_RECORD(FixtureHolder, FIXTURE_HOLDER_FIELDS)

// Amounts and rates as exact decimals.
#define FIXTURE_AMOUNT_FIELDS(F)             \
    F(Money, money, optional)                \
    F(Decimal, rate, optional)               \
    F(ImmutableList<Money>, parts, optional)
QB_RECORD(FixtureAmount, FIXTURE_AMOUNT_FIELDS)

// A tree of records: each node's children are nodes again.
class FixtureNode;
#define FIXTURE_NODE_FIELDS(F)                        \
    F(QString, name, optional)                        \
    F(ImmutableList<FixtureNode>, children, optional)
QB_RECORD(FixtureNode, FIXTURE_NODE_FIELDS)
