/*
 * Assembles the fixed message texts of the record errors from C strings; the leading std::string
 * makes each chain of literals and pointers a string concatenation, and the base class keeps its
 * own copy.
 */
#include "common/utils/data_model/record_error.h"

NullFieldError::NullFieldError(const char* record, const char* field)
    : RecordError(std::string("Tried to construct class \"") + record +
                  "\" with null for non-nullable field \"" + field + "\".") {}

NestedFieldError::NestedFieldError(const char* record, const char* field, const char* inner)
    : RecordError(std::string("Tried to build class \"") + record + "\" but nested builder for field \"" +
                  field + "\" threw: " + inner) {}

DeserializationError::DeserializationError(const char* type, const char* cause)
    : RecordError(std::string("Deserializing to '") + type + "' failed due to: " + cause) {}
