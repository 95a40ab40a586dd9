/*
 * Turns one list of fields into an immutable record, its builder and a table of type-erased field
 * operations. A record is a shared pointer to const Data, so copies share it. A builder works
 * either from such a pointer or from its own slots: an accessor call first copies the data into
 * the slots, and build checks the slots, moves them into new Data and keeps that as its source.
 * JSON comes in through a builder's slots and goes out from Data. The header and the .cpp must
 * name the same field list, since both expand it.
 */
#pragma once

// Immutable records declared once. See README.md beside this file for how to declare one.
//
//     // location_result.h
//     #define LOCATION_RESULT_FIELDS(F) F(double, latitude, optional) F(QString, city, optional)
//     QB_RECORD(LocationResult, LOCATION_RESULT_FIELDS)
//
//     // location_result.cpp
//     QB_RECORD_IMPL(LocationResult, LOCATION_RESULT_FIELDS)
//
// A field is F(type, name, required|optional, options...) with the options jsonKey("uid"), secret
// and byDefault(value). Everything else (equality, hash, text form, builder, JSON reading and
// writing, the serializer) comes from the declaration.

#include "common/utils/data_model/field_codec.h"
#include "common/utils/data_model/nested_builder_state.h"
#include "common/utils/data_model/serializer.h"

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace record_detail {

// The macros put the word from a field declaration directly after Presence::, so these names are
// part of the declaration syntax and cannot be renamed alone.
enum class Presence { required, optional };

// How a field is held in the record: required fields as the value, optional ones as std::optional.
template <class T, Presence P>
using Stored = std::conditional_t<P == Presence::required, T, std::optional<T>>;

// Selects the constructor that leaves a record without Data. hashCode gives 0 for such a record
// and operator== finds two of them equal, but the getters dereference the pointer, so it has to be
// assigned a built record before its fields are read.
struct NullRecord {};

// Gives the starting value of a Data member, which recordTake then overwrites.
template <class S>
S storedInit() {
    // A record's default constructor runs a full build, which throws when a required field has no
    // default. Creating an empty Data must not depend on that, so a required record member starts
    // without data. For other types S{} leaves an optional empty and a number at zero.
    if constexpr (IsRecord<S>) {
        return S(NullRecord{});
    } else {
        return S{};
    }
}

// How a field is held in the builder: plain values as std::optional, nested records, lists and maps
// as their builders.
template <class T>
struct SlotTraits {
    using Slot = std::optional<T>;
    // False means that the slot itself is handed to callers and values are assigned to it. True
    // means that callers get the builder inside, and values go through replace and build.
    static constexpr bool nested = false;
};
// The slot holds the nested builder by value, so that builder must be a complete type when the
// outer Fields is defined. A nested record's header therefore has to be included first, and a
// record cannot have a plain field of its own type.
template <IsRecord R>
struct SlotTraits<R> {
    using Slot = std::optional<typename R::Builder>;
    static constexpr bool nested = true;
};
template <class T>
struct SlotTraits<ImmutableList<T>> {
    using Slot = std::optional<ListBuilder<T>>;
    static constexpr bool nested = true;
};
template <class V>
struct SlotTraits<ImmutableMap<V>> {
    using Slot = std::optional<MapBuilder<V>>;
    static constexpr bool nested = true;
};
// Presence plays no part here: a required QString and an optional one both get
// std::optional<QString>. A required value can thus be unset while building, and recordCheck is
// what refuses it.
template <class T>
using SlotOf = typename SlotTraits<T>::Slot;

// The field code's way to the protected _absent flag. A nested slot can be absent in two ways, as
// an empty optional or as a builder that was cleared and still sits in the slot, so both have to
// be considered wherever presence matters.
struct SlotAccess {
    // A plain slot is handed out as it is; a nested one is made (or made present again) first.
    template <class T>
    static auto& access(std::optional<T>& slot) {
        if constexpr (std::is_base_of_v<NestedBuilderState, T>) {
            if (!slot) {
                slot.emplace();
            } else {
                // The existing builder is kept and only its flag changes, so references to it
                // taken earlier stay valid.
                slot->_absent = false;
            }
            return *slot;
        } else {
            return slot;
        }
    }
    template <class B>
    static bool present(const std::optional<B>& slot) {
        // Unlike access, this neither creates the builder nor changes its flag, so asking does not
        // alter what build produces.
        return slot && !slot->_absent;
    }
};

// Turns the JSON value of one field into the form its reader takes (see readVia).
using ReadAdapter = Json (*)(const Json& value);

// Gathers the options that end up in the field table. A default value is not among them, because
// it acts on a builder's slot instead (see applyDefault).
struct FieldOptions {
    const char* key = nullptr;
    bool secret = false;
    ReadAdapter adapt = nullptr;
};

}  // namespace record_detail

// The options a field declaration may carry after required|optional.
namespace record_field_options {
// The pointer is kept only until makeField copies the text into FieldInfo::key, so it need not
// outlive that call.
struct KeyOption {
    const char* key;
};
// The field travels in JSON under another key than its name.
constexpr KeyOption jsonKey(const char* key) {
    return {key};
}
// Masking is done by recordDescribe alone. JSON output carries the real value, and equality and
// hash use it too. A record that writes its own describeTo bypasses that loop and has to mask such
// a field itself.
struct SecretOption {};
// The field holds a token or password: the text form masks it.
inline constexpr SecretOption secret{};
// V is the type of the argument as written, not the field's type: byDefault("x") holds a const
// char*, which applyDefault later converts to the field's T. The pointed-to text must therefore
// live as long as the option does, which a string literal always does.
template <class V>
struct DefaultOption {
    V value;
};
// The value every new builder starts with, the reader's builder included.
template <class V>
DefaultOption<V> byDefault(V value) {
    return {std::move(value)};
}
// The adapter is a plain function pointer, so a lambda with captures cannot be used. Both readers
// skip null before calling it, so it gets non-null values from them, and its result goes to the
// field's read in place of the original.
struct ReadViaOption {
    record_detail::ReadAdapter adapt;
};
// The field's JSON value passes through `adapt` before it is read (a peer that writes a value in a
// looser form than the field's kind); writing is unchanged.
constexpr ReadViaOption readVia(record_detail::ReadAdapter adapt) {
    return {adapt};
}
}  // namespace record_field_options

namespace record_detail {

// fieldOptions applies the options from left to right, so a second jsonKey in one declaration
// would replace the first.
inline void applyOption(FieldOptions& options, record_field_options::KeyOption option) {
    options.key = option.key;
}
inline void applyOption(FieldOptions& options, record_field_options::SecretOption) {
    options.secret = true;
}
inline void applyOption(FieldOptions& options, record_field_options::ReadViaOption option) {
    options.adapt = option.adapt;
}
// Empty on purpose: the same option list is expanded for the field table and for the builder's
// slots, and each side needs an overload for the options that concern only the other.
template <class V>
void applyOption(FieldOptions&, const record_field_options::DefaultOption<V>&) {}

// Folds a declaration's options into one FieldOptions, choosing an applyOption overload by each
// option's type. Without options, the key is the field's name and the rest keeps its initial
// values.
template <class... Options>
FieldOptions fieldOptions(const char* name, const Options&... options) {
    FieldOptions result;
    // Set before the options are applied so that jsonKey can override it. For a field id declared
    // with jsonKey("uid"), the key starts as "id" and ends as "uid", while FieldInfo::name stays
    // "id".
    result.key = name;
    (applyOption(result, options), ...);
    return result;
}

// Key, secret and readVia leave the slot alone. A new kind of option needs an overload both here
// and in applyOption, otherwise a declaration that uses it does not compile.
template <class T, class Slot>
void applyDefault(Slot&, record_field_options::KeyOption) {}
template <class T, class Slot>
void applyDefault(Slot&, record_field_options::SecretOption) {}
template <class T, class Slot>
void applyDefault(Slot&, record_field_options::ReadViaOption) {}
// T has to be given explicitly, because the slot's type alone does not say what the default must
// be converted to.
template <class T, class Slot, class V>
void applyDefault(Slot& slot, const record_field_options::DefaultOption<V>& option) {
    if constexpr (SlotTraits<T>::nested) {
        // access creates the builder and marks it present, so an optional nested field with a
        // default starts out present. It builds as absent only after being cleared or copied from
        // a record that lacks it.
        SlotAccess::access(slot).replace(T(option.value));
    } else {
        // The explicit conversion lets a default be written in a simpler type: byDefault(0) on a
        // double field stores 0.0.
        slot = T(option.value);
    }
}
// Applies the options to one slot in the order they were declared. With no options the fold is
// empty and the slot stays unset.
template <class T, class Slot, class... Options>
void applyDefaults(Slot& slot, const Options&... options) {
    (applyDefault<T>(slot, options), ...);
}

// One field of a record, its operations erased to plain functions over the record's Data and its
// builder's Fields, so that the algorithms below are written (and compiled) once for all records.
// The functions depend only on the field's type: the fields of one type share them, and reach their
// own members through `access`.
struct FieldInfo {
    // Used in the text form and in error messages, while JSON uses key. Only the pointer is
    // stored, which works because the macro passes a string literal made from the field's name.
    const char* name;
    std::string key;
    bool required;
    bool secret;
    // Tells recordCheck which fields have a builder that may be the source of a failure.
    bool nested;
    // Whether `check` has anything to check (a required value, a nested record).
    bool checked;
    // Null when the declaration has no readVia; the readers test for that and then read the value
    // directly.
    ReadAdapter adapt;
    // Points to the Access of the FieldOps type whose functions are stored below. They cast it
    // back without a check, so the pointer and the functions must come from the same makeField
    // call.
    const void* access;
    // describe and write dereference an optional field, so callers must have had true from this
    // first. equal and hash deal with absence themselves.
    bool (*present)(const FieldInfo& field, const void* data);
    bool (*equal)(const FieldInfo& field, const void* a, const void* b);
    uint32_t (*hash)(const FieldInfo& field, const void* data);
    void (*describe)(const FieldInfo& field, const void* data, QString& out, int indent);
    Json (*write)(const FieldInfo& field, const void* data);
    // The readers do not call this for a null value, so a field sent as null keeps the value that
    // byDefault gave it, just as a missing key does.
    void (*read)(const FieldInfo& field, void* fields, const Json& value);
    // After false the reader's position within the value is not to be relied on, so recordReadText
    // gives up the whole record instead of skipping the field.
    bool (*readText)(const FieldInfo& field, void* fields, JsonTextReader& in);
    void (*copyIn)(const FieldInfo& field, void* fields, const void* data);
    // Takes the fields as mutable because building a required nested record may first have to
    // create its builder. `record` is the name used in the error.
    void (*check)(const FieldInfo& field, void* fields, const char* record);
    // Moves plain values out of their slots, which are then no longer meaningful. The builder's
    // build sets its source straight afterwards, so the next access copies the values back in.
    void (*take)(const FieldInfo& field, void* fields, void* data);
    // Does nothing for fields that are not nested.
    void (*buildNested)(const FieldInfo& field, void* fields);
};

// One table per record type, held as a static inside recordInfo(). The order of `fields` is the
// declaration order, which decides the order of JSON keys and text lines, the sequence that is
// hashed and which failed check is met first.
struct RecordInfo {
    const char* name;
    std::vector<FieldInfo> fields;
};

}  // namespace record_detail

// What a subset writer does with a listed field that is absent.
enum class AbsentFields {
    skip,    // leave the key out, as toMap does
    asNull,  // write the key with null (server maps whose keys are always there)
};

namespace record_detail {

// Restores the types that FieldInfo erases. Two optional QString fields of one record share one
// instantiation and differ only in the Access they carry; a required QString gets another, since
// its stored type differs.
template <class Data, class Fields, class T, Presence P>
struct FieldOps {
    using S = Stored<T, P>;
    using Slot = SlotOf<T>;
    static constexpr bool nested = SlotTraits<T>::nested;

    // The same field seen from both sides: its member in the record's Data and its slot in the
    // builder's Fields. take and copyIn use both pointers to carry a value across.
    struct Access {
        S Data::*value;
        Slot Fields::*slot;
    };

    static const Access& access(const FieldInfo& f) { return *static_cast<const Access*>(f.access); }
    static const S& value(const FieldInfo& f, const void* data) {
        return static_cast<const Data*>(data)->*access(f).value;
    }
    static Slot& slot(const FieldInfo& f, void* fields) { return static_cast<Fields*>(fields)->*access(f).slot; }
    // For an optional field the caller must know that a value is there, because operator* on an
    // empty optional is undefined.
    static const T& deref(const S& v) {
        if constexpr (P == Presence::required) {
            return v;
        } else {
            return *v;
        }
    }

    static bool present(const FieldInfo& f, const void* data) {
        if constexpr (P == Presence::required) {
            return true;
        } else {
            return value(f, data).has_value();
        }
    }
    static bool equal(const FieldInfo& f, const void* a, const void* b) {
        const S& x = value(f, a);
        const S& y = value(f, b);
        if constexpr (P == Presence::required) {
            return Codec<T>::equal(x, y);
        } else {
            // Once both sides agree on having a value, testing x is enough before dereferencing
            // both. Two absent fields are equal, and an absent one differs from any present value,
            // even an empty text or 0.
            return x.has_value() == y.has_value() && (!x || Codec<T>::equal(*x, *y));
        }
    }
    static uint32_t hash(const FieldInfo& f, const void* data) {
        // A present value may hash to 0 as well; equal still tells it from an absent one.
        return present(f, data) ? Codec<T>::hash(deref(value(f, data))) : 0;
    }
    static void describe(const FieldInfo& f, const void* data, QString& out, int indent) {
        Codec<T>::describe(deref(value(f, data)), out, indent);
    }
    static Json write(const FieldInfo& f, const void* data) { return Codec<T>::write(deref(value(f, data))); }
    static void read(const FieldInfo& f, void* fields, const Json& json) {
        if constexpr (nested) {
            // Going through access first makes sure that the builder exists and counts as present
            // before its content is replaced.
            SlotAccess::access(slot(f, fields)).replace(Codec<T>::read(json, f.name));
        } else {
            slot(f, fields) = Codec<T>::read(json, f.name);
        }
    }
    static bool readText(const FieldInfo& f, void* fields, JsonTextReader& in) {
        // The value is read in full before the slot is touched, so a failed read leaves the slot's
        // earlier content in place.
        std::optional<T> value = Codec<T>::readText(in, f.name);
        if (!value) {
            return false;
        }
        if constexpr (nested) {
            SlotAccess::access(slot(f, fields)).replace(std::move(*value));
        } else {
            slot(f, fields) = std::move(*value);
        }
        return true;
    }
    static void copyIn(const FieldInfo& f, void* fields, const void* data) {
        Slot& s = slot(f, fields);
        const S& v = value(f, data);
        if constexpr (nested) {
            if (present(f, data)) {
                // A nested record's builder made this way only shares the record's Data and copies
                // its fields when one of its accessors is called. Changing one field therefore
                // does not unpack the records nested beside it.
                s.emplace(deref(v));
            } else {
                // The slot may still hold a builder from before an earlier build, so absence has
                // to be written too; skipping the field would bring that old value back.
                s.reset();
            }
        } else {
            // Covers both kinds of presence: a required value fills the optional, and an optional
            // one is copied together with its absence.
            s = v;
        }
    }
    static void check(const FieldInfo& f, void* fields, const char* record) {
        Slot& s = slot(f, fields);
        if constexpr (IsRecord<T>) {
            // A required nested record that was never mentioned is built from its own defaults,
            // and fails here if one of its required fields has none. An optional one that is
            // absent is left alone, because access would make it present.
            if (P == Presence::required || SlotAccess::present(s)) {
                // The result is dropped here but not wasted: the nested builder keeps it as its
                // source, so the build call in take returns the same Data.
                SlotAccess::access(s).build();
            }
        } else if constexpr (!nested) {
            // Only an unset slot counts as missing. An empty text, 0 or false is a value and
            // passes.
            if (P == Presence::required && !s) {
                throw NullFieldError(record, f.name);
            }
        }
    }
    static void take(const FieldInfo& f, void* fields, void* data) {
        Slot& s = slot(f, fields);
        S& out = static_cast<Data*>(data)->*access(f).value;
        if constexpr (nested) {
            // A required list or map never set builds empty; an optional one stays absent.
            if constexpr (P == Presence::required) {
                // access creates a missing builder, so this dereference needs no earlier check,
                // unlike the plain case below.
                out = SlotAccess::access(s).build();
            } else if (SlotAccess::present(s)) {
                out = s->build();
            } else {
                out.reset();
            }
        } else if constexpr (P == Presence::required) {
            // recordCheck has already thrown if this slot was empty, and only that order makes the
            // dereference valid.
            out = std::move(*s);
        } else {
            // Moves the whole optional, so an unset slot yields an absent field.
            out = std::move(s);
        }
    }
    // Unlike check, this builds lists and maps as well. recordCheck calls it only after a check
    // has failed, to find the nested field to name in the error.
    static void buildNested(const FieldInfo& f, void* fields) {
        if constexpr (nested) {
            Slot& s = slot(f, fields);
            if (P == Presence::required || SlotAccess::present(s)) {
                SlotAccess::access(s).build();
            }
        }
    }
};

// Fills one row of the field table. The member pointers are template arguments, so every field has
// its own instantiation and with it its own static Access, even where FieldOps is shared.
template <class Data, class Fields, class T, Presence P, auto ValueMember, auto SlotMember>
FieldInfo makeField(const char* name, const FieldOptions& options) {
    using Ops = FieldOps<Data, Fields, T, P>;
    // FieldInfo keeps the address of this object, so it needs static storage; a plain local would
    // leave the pointer dangling after the return.
    static constexpr typename Ops::Access access{ValueMember, SlotMember};
    constexpr bool required = P == Presence::required;
    // The values follow the member order of FieldInfo. Four bools stand next to each other there,
    // so a swap would compile without notice. `checked` is also true for a required list or map,
    // whose check then does nothing.
    return FieldInfo{name,           options.key,  required,   options.secret, Ops::nested,
                     required || IsRecord<T>,      options.adapt, &access,     &Ops::present,
                     &Ops::equal,    &Ops::hash,   &Ops::describe, &Ops::write, &Ops::read,
                     &Ops::readText, &Ops::copyIn, &Ops::check, &Ops::take,   &Ops::buildNested};
}

// The algorithms every record shares (record.cpp).
bool recordEquals(const RecordInfo& info, const void* a, const void* b);
// Feeds the field hashes in declaration order, so reordering a record's fields can change its
// hash. Such a hash should not be stored across program versions.
int recordHash(const RecordInfo& info, const void* data);
// Writes the opening line without indentation, since it continues the holder's line. `indent` is
// the column of the closing brace, and fields stand two columns further in: at indent 0 they start
// after two spaces, and those of a record nested in them after four.
void recordDescribe(const RecordInfo& info, const void* data, QString& out, int indent);
// Absent optional fields are left out rather than written as null, and `data` must not be null.
Json recordWrite(const RecordInfo& info, const void* data);
// The listed fields (by JSON key) in the listed order; a key that is no field's raises.
Json recordWriteSubset(const RecordInfo& info, const void* data, std::initializer_list<std::string_view> keys,
                       AbsentFields absent);
// Raises when `json` is not an object. Keys that no field has are ignored, and missing required
// fields are not noticed here but in the build that follows.
void recordRead(const RecordInfo& info, void* fields, const Json& json);
// The same straight from text; false (the builder then half filled) for anything recordRead would
// not read, and for a repeated key, which the parsed value folds into one.
bool recordReadText(const RecordInfo& info, void* fields, JsonTextReader& in);
// The checks of build: required values present, nested builders built; a failing nested builder is
// named in the error.
void recordCheck(const RecordInfo& info, void* fields);
// Expects fields that have passed recordCheck and a newly created Data. The slots are spent
// afterwards, so the caller has to keep the Data as the builder's source.
void recordTake(const RecordInfo& info, void* fields, void* data);
// Overwrites every slot, absent ones included, so whatever an earlier build left in the fields
// does not matter.
void recordCopyIn(const RecordInfo& info, void* fields, const void* data);
// Stands in record.cpp so that the template below, which is compiled for each record, needs no
// logger header.
void logCacheFailure(const char* record, const std::exception& error);

// Accepts the record as an object or as a string containing its JSON text, and turns a failure to
// read it into an empty result, so callers can treat a bad entry like a missing one.
template <class R>
std::optional<R> recordFromCache(const Json& value) {
    if (!value.is_object() && !value.is_string()) {
        return std::nullopt;  // null, numbers, lists: nothing that could hold the record
    }
    try {
        if (value.is_object()) {
            return R::fromMap(value);
        }
        // The text is decoded only once. If it holds another string or a number, fromMap refuses
        // it because recordRead wants an object, and the failure is logged.
        const Json decoded = parseJson(value.get_ref<const std::string&>());
        // The text "null" means that nothing was stored, so it gives an empty result without a log
        // entry.
        if (decoded.is_null()) {
            return std::nullopt;
        }
        return R::fromMap(decoded);
    } catch (const std::exception& error) {
        logCacheFailure(R::recordInfo().name, error);
        return std::nullopt;
    }
}

// Yields a record only when the fast reader is sure of it. An empty result does not mean that the
// text is wrong: a repeated key or more than 64 fields also lead here, and the caller then has to
// go through fromMap.
template <class R>
std::optional<R> recordFromText(std::string_view utf8) {
    try {
        JsonTextReader in(utf8);
        std::optional<R> record = R::fromReader(in);
        // A record that was read well is not enough: finish() must succeed too, so that what
        // follows the object in the text is taken into account.
        if (!record || !in.finish()) {
            return std::nullopt;
        }
        return record;
    } catch (const std::exception&) {
        // Nothing is logged, unlike in recordFromCache, as the caller's second reading reports the
        // error that counts.
        return std::nullopt;  // a required field missing, nesting too deep: the ordinary reader says so
    }
}

template <class R>
std::optional<R> recordFromCache(const QString& text) {
    // Tests for a null QString, which is not the same as an empty one; an empty text goes on to
    // the overload for JSON values.
    if (text.isNull()) {
        return std::nullopt;
    }
    return recordFromCache<R>(textToJson(text));
}

}  // namespace record_detail

// Reads and writes a record as a JSON object; every record has one (R::serializer()).
template <class R>
class RecordSerializer : public TypedSerializer<R> {
public:
    // This is the class name as written in QB_RECORD, so renaming a record class also changes the
    // name its serializer reports.
    QString wireName() const override { return QString::fromLatin1(R::recordInfo().name); }
    nlohmann::ordered_json serialize(const R& value) const override { return value.toMap(); }
    // Raises DeserializationError when the JSON does not fit, as fromMap does.
    R deserialize(const nlohmann::ordered_json& json) const override { return R::fromMap(json); }
};

// Applied to each field by FIELDS(...) inside Data. F(double, latitude, optional) becomes a
// std::optional<double> latitude that starts empty; the field's options land in the variadic part
// and are ignored here. The preprocessor splits arguments at commas, so a type such as
// std::pair<int, int> needs an alias before it can be used in a declaration.
#define QB_RECORD_MEMBER_(T, name, presence, ...)                                   \
    record_detail::Stored<T, record_detail::Presence::presence> name =              \
        record_detail::storedInit<record_detail::Stored<T, record_detail::Presence::presence>>();
// Returns a reference into the shared Data, so it is valid only while a record or builder still
// holds that Data. Copy the value when the getter is called on a temporary record. The record must
// have Data, as _d is not tested.
#define QB_RECORD_GETTER_(T, name, presence, ...) \
    const record_detail::Stored<T, record_detail::Presence::presence>& name() const { return _d->name; }
#define QB_BUILDER_SLOT_(T, name, presence, ...) record_detail::SlotOf<T> name;
// _touch must come first: while _source is set, build returns it unchanged and a write to the
// slots would be lost. Even a mere read drops the source, so the next build creates new Data and
// isSameInstance then gives false. For the same reason, fetch the reference again after build; a
// write through one obtained earlier does not reach the next result.
#define QB_BUILDER_ACCESSOR_(T, name, presence, ...) \
    auto& name() {                                   \
        _touch();                                    \
        return record_detail::SlotAccess::access(_f.name); \
    }

// Declares record `Name` and its builder `NameBuilder` (in a header).
#define QB_RECORD(Name, FIELDS)                                                                  \
    class Name##Builder;                                                                         \
    class Name {                                                                                 \
    public:                                                                                      \
        using Builder = Name##Builder;                                                           \
        using Updates = std::function<void(Name##Builder&)>;                                     \
        static constexpr bool isRecord = true;                                                   \
        struct Data {                                                                            \
            FIELDS(QB_RECORD_MEMBER_)                                                            \
        };                                                                                       \
                                                                                                 \
        /* A new builder with the defaults, `updates` applied when given, built. */              \
        Name();                                                                                  \
        explicit Name(const Updates& updates);                                                   \
        explicit Name(record_detail::NullRecord) noexcept {}                                     \
                                                                                                 \
        FIELDS(QB_RECORD_GETTER_)                                                                \
                                                                                                 \
        Name##Builder toBuilder() const;                                                         \
        Name rebuild(const Updates& updates) const;                                              \
        nlohmann::ordered_json toMap() const;                                                    \
        /* Only the fields with these JSON keys, in this order, in their JSON form. */           \
        nlohmann::ordered_json toSubsetMap(std::initializer_list<std::string_view> keys,         \
                                           AbsentFields absent = AbsentFields::skip) const;      \
        QString toJson() const;                                                                  \
        QString toString() const;                                                                \
        void describeTo(QString& out, int indent) const;                                         \
        int hashCode() const;                                                                    \
        bool operator==(const Name& other) const;                                                \
        bool isSameInstance(const Name& other) const { return _d == other._d; }                 \
                                                                                                 \
        static Name fromMap(const nlohmann::ordered_json& map);                                  \
        static Name fromJson(const QString& text);                                               \
        static std::optional<Name> fromCache(const nlohmann::ordered_json& value);               \
        static std::optional<Name> fromCache(const QString& text);                               \
        static std::optional<Name> fromCache(const Name& record) { return record; }              \
        /* Straight from UTF-8 JSON text without a parsed value in between: the record fromMap */ \
        /* gives for the parsed text, or nothing where that might fail or differ (read it the */  \
        /* ordinary way then, for the result or error that stands). Never raises. */             \
        static std::optional<Name> fromJsonText(std::string_view utf8);                          \
        /* The record at the reader's position (fromJsonText's step); may raise. */              \
        static std::optional<Name> fromReader(JsonTextReader& in);                               \
        static const TypedSerializer<Name>& serializer();                                        \
        static const record_detail::RecordInfo& recordInfo();                                    \
                                                                                                 \
    private:                                                                                     \
        friend class Name##Builder;                                                              \
        explicit Name(std::shared_ptr<const Data> data) : _d(std::move(data)) {}                 \
        std::shared_ptr<const Data> _d;                                                          \
    };                                                                                           \
                                                                                                 \
    class Name##Builder : public NestedBuilderState {                                            \
    public:                                                                                      \
        using Record = Name;                                                                     \
        struct Fields {                                                                          \
            FIELDS(QB_BUILDER_SLOT_)                                                             \
        };                                                                                       \
                                                                                                 \
        Name##Builder();                                                                         \
        /* Represents `source`; copies its fields only when one is first read or written. */     \
        explicit Name##Builder(const Name& source) : _source(source._d) {}                       \
                                                                                                 \
        FIELDS(QB_BUILDER_ACCESSOR_)                                                             \
                                                                                                 \
        Name##Builder& replace(const Name& record);                                              \
        Name##Builder& update(const Name::Updates& updates);                                     \
        Name build();                                                                            \
                                                                                                 \
        /* For a builder held in another builder's field: = record, = optional, = std::nullopt. */ \
        Name##Builder& operator=(const Name& record) { return replace(record); }                 \
        Name##Builder& operator=(const std::optional<Name>& record);                             \
        Name##Builder& operator=(std::nullopt_t);                                                \
                                                                                                 \
    private:                                                                                     \
        friend class Name;                                                                       \
        void _touch() {                                                                          \
            if (_source) [[unlikely]] {                                                          \
                _copyIn();                                                                       \
            }                                                                                    \
        }                                                                                        \
        void _copyIn();                                                                          \
        Fields _f;                                                                               \
        std::shared_ptr<const Name::Data> _source;                                               \
    };                                                                                           \
                                                                                                 \
    inline size_t qHash(const Name& record, size_t seed = 0) noexcept {                          \
        return qHashMulti(seed, record.hashCode());                                              \
    }

// Relies on the RecordData and RecordFields aliases and the using-directive in recordInfo(), which
// let options be written as plain jsonKey(...) or secret. __VA_OPT__ adds the comma only when
// there are options, and the trailing comma separates the rows of the initializer list.
#define QB_FIELD_INFO_(T, name, presence, ...)                                                  \
    record_detail::makeField<RecordData, RecordFields, T, record_detail::Presence::presence,    \
                             &RecordData::name, &RecordFields::name>(                           \
        #name, record_detail::fieldOptions(#name __VA_OPT__(, ) __VA_ARGS__)),
// Runs over the whole list before the defaults are applied again. Without it, a field that has no
// byDefault would keep its old value after the builder is cleared.
#define QB_FIELD_RESET_(T, name, presence, ...) _f.name.reset();
// Expanded in the builder's default constructor and when a builder is cleared. A builder made from
// a record does not run it, because _copyIn overwrites every slot; a field absent in that record
// thus stays absent even if it has a default.
#define QB_FIELD_DEFAULT_(T, name, presence, ...) \
    record_detail::applyDefaults<T>(_f.name __VA_OPT__(, ) __VA_ARGS__);

// Defines what QB_RECORD declared (in the record's .cpp).
#define QB_RECORD_IMPL(Name, FIELDS)                                                            \
    QB_RECORD_IMPL_WITH_OWN_TEXT(Name, FIELDS)                                                  \
    void Name::describeTo(QString& out, int indent) const {                                     \
        record_detail::recordDescribe(recordInfo(), _d.get(), out, indent);                     \
    }

// The same for a record with a text form of its own: the .cpp then defines
// `void Name::describeTo(QString& out, int indent) const`, which toString() and every record
// holding this one as a field write through (`indent` is the holder's nesting depth).
#define QB_RECORD_IMPL_WITH_OWN_TEXT(Name, FIELDS)                                              \
    const record_detail::RecordInfo& Name::recordInfo() {                                       \
        using namespace record_field_options;                                                   \
        using RecordData [[maybe_unused]] = Name::Data;                                         \
        using RecordFields [[maybe_unused]] = Name##Builder::Fields;                            \
        static const record_detail::RecordInfo info{#Name, {FIELDS(QB_FIELD_INFO_)}};           \
        return info;                                                                            \
    }                                                                                           \
    const TypedSerializer<Name>& Name::serializer() {                                           \
        static const RecordSerializer<Name> instance;                                           \
        return instance;                                                                        \
    }                                                                                           \
    Name::Name() : Name(Name##Builder().build()) {}                                             \
    Name::Name(const Updates& updates) : Name(Name##Builder().update(updates).build()) {}       \
    Name##Builder Name::toBuilder() const {                                                     \
        return Name##Builder(*this);                                                            \
    }                                                                                           \
    Name Name::rebuild(const Updates& updates) const {                                          \
        return Name##Builder(*this).update(updates).build();                                    \
    }                                                                                           \
    nlohmann::ordered_json Name::toMap() const {                                                \
        return record_detail::recordWrite(recordInfo(), _d.get());                              \
    }                                                                                           \
    nlohmann::ordered_json Name::toSubsetMap(std::initializer_list<std::string_view> keys,      \
                                             AbsentFields absent) const {                       \
        return record_detail::recordWriteSubset(recordInfo(), _d.get(), keys, absent);          \
    }                                                                                           \
    QString Name::toJson() const {                                                              \
        return record_detail::jsonText(toMap());                                                \
    }                                                                                           \
    QString Name::toString() const {                                                            \
        QString out;                                                                            \
        describeTo(out, 0);                                                                     \
        return out;                                                                             \
    }                                                                                           \
    int Name::hashCode() const {                                                                \
        return _d ? record_detail::recordHash(recordInfo(), _d.get()) : 0;                      \
    }                                                                                           \
    bool Name::operator==(const Name& other) const {                                            \
        return _d == other._d ||                                                                \
               (_d && other._d && record_detail::recordEquals(recordInfo(), _d.get(), other._d.get())); \
    }                                                                                           \
    Name Name::fromMap(const nlohmann::ordered_json& map) {                                     \
        const auto& info = recordInfo();                                                        \
        try {                                                                                   \
            Name##Builder builder;                                                              \
            record_detail::recordRead(info, &builder._f, map);                                  \
            return builder.build();                                                             \
        } catch (const std::exception& error) {                                                 \
            throw DeserializationError(info.name, error.what());                                \
        }                                                                                       \
    }                                                                                           \
    Name Name::fromJson(const QString& text) {                                                  \
        return fromMap(record_detail::parseJson(text));                                         \
    }                                                                                           \
    std::optional<Name> Name::fromCache(const nlohmann::ordered_json& value) {                  \
        return record_detail::recordFromCache<Name>(value);                                     \
    }                                                                                           \
    std::optional<Name> Name::fromCache(const QString& text) {                                  \
        return record_detail::recordFromCache<Name>(text);                                      \
    }                                                                                           \
    std::optional<Name> Name::fromJsonText(std::string_view utf8) {                             \
        return record_detail::recordFromText<Name>(utf8);                                       \
    }                                                                                           \
    std::optional<Name> Name::fromReader(JsonTextReader& in) {                                  \
        Name##Builder builder;                                                                  \
        if (!record_detail::recordReadText(recordInfo(), &builder._f, in)) {                    \
            return std::nullopt;                                                                \
        }                                                                                       \
        return builder.build();                                                                 \
    }                                                                                           \
    Name##Builder::Name##Builder() {                                                            \
        using namespace record_field_options;                                                   \
        FIELDS(QB_FIELD_DEFAULT_)                                                               \
    }                                                                                           \
    Name##Builder& Name##Builder::replace(const Name& record) {                                 \
        _source = record._d;                                                                    \
        _absent = false;                                                                        \
        return *this;                                                                           \
    }                                                                                           \
    Name##Builder& Name##Builder::update(const Name::Updates& updates) {                        \
        if (updates) {                                                                          \
            updates(*this);                                                                     \
        }                                                                                       \
        return *this;                                                                           \
    }                                                                                           \
    Name Name##Builder::build() {                                                               \
        if (!_source) {                                                                         \
            const auto& info = Name::recordInfo();                                              \
            record_detail::recordCheck(info, &_f);                                              \
            auto data = std::make_shared<Name::Data>();                                         \
            record_detail::recordTake(info, &_f, data.get());                                   \
            _source = std::move(data);                                                          \
        }                                                                                       \
        return Name(_source);                                                                   \
    }                                                                                           \
    Name##Builder& Name##Builder::operator=(const std::optional<Name>& record) {                \
        return record ? replace(*record) : operator=(std::nullopt);                             \
    }                                                                                           \
    Name##Builder& Name##Builder::operator=(std::nullopt_t) {                                   \
        /* Back to a new builder's state, field by field (no temporary builder to move from). */ \
        using namespace record_field_options;                                                   \
        _source.reset();                                                                        \
        FIELDS(QB_FIELD_RESET_)                                                                 \
        FIELDS(QB_FIELD_DEFAULT_)                                                               \
        _absent = true;                                                                         \
        return *this;                                                                           \
    }                                                                                           \
    void Name##Builder::_copyIn() {                                                             \
        const std::shared_ptr<const Name::Data> source = std::move(_source);                    \
        _source.reset();                                                                        \
        record_detail::recordCopyIn(Name::recordInfo(), &_f, source.get());                     \
    }
