/*
 * Expands three field lists into the code behind their records.
 */
#include "tests/common/utils/data_model/fixture_record.h"

QB_RECORD_IMPL(FixtureInner, FIXTURE_INNER_FIELDS)
QB_RECORD_IMPL(Fixture, FIXTURE_FIELDS)
QB_RECORD_IMPL(FixtureHolder, FIXTURE_HOLDER_FIELDS)
