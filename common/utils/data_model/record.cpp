/*
 * Runs the operations that records share by looping over a RecordInfo's field table and calling
 * each field's function pointers on untyped Data and Fields pointers. Reading fills a builder's
 * Fields, either from a parsed value or straight from text. Building then runs recordCheck and
 * after it recordTake, which moves the slots into a fresh Data; recordCopyIn goes the other way.
 * Equality, hash, text form and JSON writing work on Data alone. The pointers must belong to the
 * same record type as the table, because the casts behind the function pointers cannot verify it.
 */
#include "common/utils/data_model/record.h"

#include "common/utils/logger/log.h"

#include <algorithm>

namespace record_detail {

namespace {
using Entries = std::vector<std::pair<const std::string, Json>>;

// The object's entries, appended to without the key lookup of operator[]: a record's keys are unique.
Entries& entriesOf(Json& object) {
    // The cast relies on Json being nlohmann's ordered_json, whose object type derives from a
    // vector of key and value pairs.
    return static_cast<Entries&>(object.get_ref<Json::object_t&>());
}
}  // namespace

bool recordEquals(const RecordInfo& info, const void* a, const void* b) {
    for (const auto& field : info.fields) {
        if (!field.equal(field, a, b)) {
            return false;
        }
    }
    return true;
}

int recordHash(const RecordInfo& info, const void* data) {
    uint32_t hash = 0;
    for (const auto& field : info.fields) {
        // An absent optional field still contributes a 0, so the fields after it keep their place
        // in the sequence. This must stay in step with recordEquals: equal records need equal
        // hashes.
        hash = hashCombine(hash, field.hash(field, data));
    }
    return int(hashFinish(hash));
}

void recordDescribe(const RecordInfo& info, const void* data, QString& out, int indent) {
    out += QLatin1String(info.name);
    out += QStringLiteral(" {\n");
    for (const auto& field : info.fields) {
        // Absent fields have to be skipped before describe, which dereferences the optional.
        if (!field.present(field, data)) {
            continue;
        }
        out += QString(indent + 2, QLatin1Char(' '));
        out += QLatin1String(field.name);
        out += QLatin1Char('=');
        if (field.secret) {
            out += QStringLiteral("******");
        } else {
            field.describe(field, data, out, indent + 2);
        }
        out += QStringLiteral(",\n");
    }
    out += QString(indent, QLatin1Char(' '));
    out += QLatin1Char('}');
}

Json recordWrite(const RecordInfo& info, const void* data) {
    Json out = Json::object();
    auto& entries = entriesOf(out);
    entries.reserve(info.fields.size());
    // Required fields go out first, then the optional ones that are present, each group in
    // declaration order. With a optional, b required and c optional, all present, the keys come
    // out as b, a, c.
    for (const auto& field : info.fields) {
        if (field.required) {
            entries.emplace_back(field.key, field.write(field, data));
        }
    }
    for (const auto& field : info.fields) {
        if (!field.required && field.present(field, data)) {
            entries.emplace_back(field.key, field.write(field, data));
        }
    }
    return out;
}

Json recordWriteSubset(const RecordInfo& info, const void* data, std::initializer_list<std::string_view> keys,
                       AbsentFields absent) {
    Json out = Json::object();
    auto& entries = entriesOf(out);
    entries.reserve(keys.size());
    for (const std::string_view key : keys) {
        const auto field = std::find_if(info.fields.begin(), info.fields.end(),
                                        [&](const FieldInfo& f) { return f.key == key; });
        if (field == info.fields.end()) {
            throw RecordArgumentError(std::string(info.name) + " has no field written as \"" + std::string(key) + "\"");
        }
        if (field->present(*field, data)) {
            entries.emplace_back(field->key, field->write(*field, data));
        } else if (absent == AbsentFields::asNull) {
            entries.emplace_back(field->key, Json());
        }
    }
    return out;
}

void recordRead(const RecordInfo& info, void* fields, const Json& json) {
    if (!json.is_object()) {
        throwKindMismatch(info.name, "a JSON object", json);
    }
    const ReadDepth level;
    const auto& list = info.fields;
    const std::size_t count = list.size();
    // Objects mostly arrive in declaration order, so the search starts after the last match.
    std::size_t cursor = 0;
    for (const auto& [key, value] : json.get_ref<const Json::object_t&>()) {
        if (value.is_null()) {
            continue;  // a null value reads like a missing key
        }
        // The search wraps around, so order affects speed and not the result. For fields a, b, c
        // and keys a, c, b: a matches at once, c takes two steps and sets the cursor back to 0,
        // and b is found on the second step. A key that matches nothing is ignored and leaves the
        // cursor alone.
        for (std::size_t step = 0; step < count; ++step) {
            std::size_t i = cursor + step;
            if (i >= count) {
                i -= count;
            }
            if (list[i].key == key) {
                if (list[i].adapt) {
                    list[i].read(list[i], fields, list[i].adapt(value));
                } else {
                    list[i].read(list[i], fields, value);
                }
                cursor = i + 1 == count ? 0 : i + 1;
                break;
            }
        }
    }
}

bool recordReadText(const RecordInfo& info, void* fields, JsonTextReader& in) {
    if (in.peek() != JsonTextReader::Kind::object) {
        return false;
    }
    const ReadDepth level;
    const auto& list = info.fields;
    const std::size_t count = list.size();
    if (count > 64 || !in.enterObject()) {
        return false;  // the keys seen are kept in one word
    }
    std::uint64_t seen = 0;
    std::size_t cursor = 0;
    const auto search = [&](const auto& matches) {
        for (std::size_t step = 0; step < count; ++step) {
            std::size_t i = cursor + step;
            if (i >= count) {
                i -= count;
            }
            if (matches(list[i])) {
                return i;
            }
        }
        return count;
    };
    while (in.nextMemberStart()) {
        // Keys are matched where they stand in the text, the field after the last one first; a key
        // written with escapes, or one no field has, is read and looked up as text.
        std::size_t found = search([&in](const FieldInfo& field) { return in.takeKeyIf(field.key); });
        if (found == count) {
            std::string_view key;
            if (!in.readKey(key)) {
                return false;
            }
            found = search([key](const FieldInfo& field) { return field.key == key; });
        }
        if (found == count) {
            if (!in.skipValue()) {
                return false;
            }
            continue;
        }
        // The limit of 64 fields keeps the shift at 63 or less.
        const std::uint64_t bit = std::uint64_t(1) << found;
        if ((seen & bit) != 0) {
            return false;  // the parsed value keeps only the last of a repeated key
        }
        // Marked before the null test, so a key given first as null and then with a value also
        // counts as repeated.
        seen |= bit;
        cursor = found + 1 == count ? 0 : found + 1;
        const FieldInfo& field = list[found];
        if (in.peek() == JsonTextReader::Kind::null) {
            if (!in.readNull()) {
                return false;
            }
            continue;  // a null value reads like a missing key
        }
        // An adapter takes a parsed value, so this one field is read into a Json while the others
        // are read directly from the text.
        if (field.adapt) {
            Json value;
            if (!in.readValue(value)) {
                return false;
            }
            field.read(field, fields, field.adapt(value));
        } else if (!field.readText(field, fields, in)) {
            return false;
        }
    }
    // The loop also ends when the reader cannot go on, so the failure state decides whether the
    // object was complete.
    return !in.failed();
}

void recordCheck(const RecordInfo& info, void* fields) {
    try {
        for (const auto& field : info.fields) {
            if (field.checked) {
                field.check(field, fields, info.name);
            }
        }
    } catch (const std::exception&) {
        // Name the nested builder that failed, if one did; otherwise the first failure stands.
        for (const auto& field : info.fields) {
            // A nested failure takes precedence over an earlier one. If a required text is unset
            // and a later nested record cannot be built, the error names the nested record's
            // field.
            if (!field.nested) {
                continue;
            }
            try {
                field.buildNested(field, fields);
            } catch (const std::exception& nested) {
                throw NestedFieldError(info.name, field.name, nested.what());
            }
        }
        // Still inside the outer handler, so this rethrows the failure that the first loop met.
        throw;
    }
}

void recordTake(const RecordInfo& info, void* fields, void* data) {
    // Must run after recordCheck, because take dereferences required plain slots without testing
    // them.
    for (const auto& field : info.fields) {
        field.take(field, fields, data);
    }
}

void recordCopyIn(const RecordInfo& info, void* fields, const void* data) {
    for (const auto& field : info.fields) {
        field.copyIn(field, fields, data);
    }
}

void logCacheFailure(const char* record, const std::exception& error) {
    Log::e(QStringLiteral("%1.fromCache: %2").arg(QLatin1String(record), QString::fromUtf8(error.what())));
}

}  // namespace record_detail
