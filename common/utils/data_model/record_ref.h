#pragma once

#include "common/utils/data_model/field_codec.h"

#include <memory>
#include <optional>
#include <utility>

// A nested record held by handle, for records that contain each other: a field of this type can be
// declared while R is only forward-declared. In JSON, equality, hashing and the text form it is the
// record itself; in a builder it is a plain value (assign an R), not a nested builder.
template <class R>
class RecordRef {
public:
    RecordRef(R record) : _record(std::make_shared<const R>(std::move(record))) {}  // NOLINT: stands for R

    const R& get() const { return *_record; }
    const R& operator*() const { return *_record; }
    const R* operator->() const { return _record.get(); }

    bool operator==(const RecordRef& other) const { return _record == other._record || *_record == *other._record; }

private:
    std::shared_ptr<const R> _record;
};

namespace record_detail {

template <class R>
struct Codec<RecordRef<R>> {
    static Json write(const RecordRef<R>& value) { return Codec<R>::write(*value); }
    static RecordRef<R> read(const Json& json, const char* what) { return RecordRef<R>(Codec<R>::read(json, what)); }
    static std::optional<RecordRef<R>> readText(JsonTextReader& in, const char* what) {
        std::optional<R> value = Codec<R>::readText(in, what);
        if (!value) {
            return std::nullopt;
        }
        return RecordRef<R>(std::move(*value));
    }
    static bool equal(const RecordRef<R>& a, const RecordRef<R>& b) { return a == b; }
    static uint32_t hash(const RecordRef<R>& value) { return Codec<R>::hash(*value); }
    static void describe(const RecordRef<R>& value, QString& out, int indent) {
        Codec<R>::describe(*value, out, indent);
    }
};

}  // namespace record_detail
