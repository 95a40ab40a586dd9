#pragma once

#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>

// A value of a key-value box. It carries the JSON form of the value, and — in the run that wrote it —
// the very object that was written (for instance a record), so that a read in the same run gives back
// that object while a read after a restart gives its JSON form. A value loaded from disk keeps its
// UTF-8 JSON text and parses it when first read, so opening a box costs no parsing. A default-made
// value is null. Copies share one state.
class StorageValue {
public:
    using Json = nlohmann::ordered_json;

    StorageValue() = default;
    StorageValue(Json json);  // NOLINT(google-explicit-constructor): plain JSON is the common case
    StorageValue(const QString& text);
    StorageValue(const char* text);
    StorageValue(bool value);
    StorageValue(int value);
    StorageValue(qint64 value);
    StorageValue(double value);
    // A record that encodes itself (see ofObject): kept as the object, JSON made when needed.
    template <typename T>
        requires(!std::is_convertible_v<T, Json> && !std::is_convertible_v<T, QString> &&
                 (requires(const T& r) { r.toMap(); } || requires(const T& r) { r.toJson(); }))
    StorageValue(T record)  // NOLINT(google-explicit-constructor)
        : StorageValue(ofObject<T>(std::move(record), [](const T& o) { return encodeRecord(o); })) {}

    // Keeps `object` itself; its JSON form is made (once) when first needed, through `encode`.
    template <typename T>
    static StorageValue ofObject(T object, std::function<Json(const T&)> encode) {
        auto held = std::make_shared<const T>(std::move(object));
        StorageValue v;
        v._state = std::make_shared<State>();
        v._state->objectType = std::type_index(typeid(T));
        v._state->object = held;
        v._state->encode = [held, encode = std::move(encode)] { return encode(*held); };
        return v;
    }

    // A value as stored on disk: UTF-8 JSON text, parsed on first use. Text that does not parse (or
    // nests deeper than the JSON depth limit) reads as null.
    static StorageValue fromStoredText(std::string_view utf8);
    // The UTF-8 JSON text to store (a record is encoded on first use; an encoding failure propagates).
    std::string storedText() const;
    // The text as loaded from disk while it has not been parsed yet, for a reader that streams it;
    // nothing otherwise (a value written in this run, or one already read as JSON).
    std::optional<std::string_view> unparsedText() const;

    // A record that encodes itself: through `toMap()` giving a JSON object, else `toJson()` giving text.
    template <typename T>
        requires(!std::is_convertible_v<T, Json> && !std::is_convertible_v<T, QString>)
    static StorageValue ofObject(T object) {
        return ofObject<T>(std::move(object), [](const T& o) { return encodeRecord(o); });
    }

    bool isNull() const;
    // The JSON form (a record is encoded on first use; an encoding failure propagates).
    const Json& json() const;
    // The object written in this run when it has type T; nullptr otherwise (and always after a restart).
    template <typename T>
    const T* object() const {
        if (!holdsObject() || _state->objectType != std::type_index(typeid(T))) {
            return nullptr;
        }
        return static_cast<const T*>(_state->object.get());
    }
    bool holdsObject() const { return _state && _state->object; }

    // The value read as the kind the caller expects; null (std::nullopt) when it is of another kind.
    std::optional<QString> toText() const;
    std::optional<qint64> toInteger() const;
    std::optional<double> toReal() const;
    std::optional<bool> toBool() const;
    // The JSON form as a loose value (map, list, number, bool, text; invalid for null).
    QVariant toVariant() const;

    // Reads the value as T:
    //  - JSON, QString, qint64/int, double, bool, QVariant: the kinds above;
    //  - a record type with a `fromCache` reader: the object itself when it was written in this run,
    //    else `T::fromCache` of the JSON form (which gives null for anything it cannot read).
    template <typename T>
    auto as() const {
        if constexpr (std::is_same_v<T, Json>) {
            return json();
        } else if constexpr (std::is_same_v<T, QString>) {
            return toText();
        } else if constexpr (std::is_same_v<T, bool>) {
            return toBool();
        } else if constexpr (std::is_same_v<T, double>) {
            return toReal();
        } else if constexpr (std::is_integral_v<T>) {
            const auto v = toInteger();
            return v ? std::optional<T>(static_cast<T>(*v)) : std::optional<T>();
        } else if constexpr (std::is_same_v<T, QVariant>) {
            return toVariant();
        } else {
            using Result = decltype(T::fromCache(std::declval<const Json&>()));
            if (const T* written = object<T>()) {
                return Result(*written);
            }
            if (isNull()) {
                return Result();
            }
            return T::fromCache(json());
        }
    }

private:
    template <typename T>
    static Json encodeRecord(const T& record) {
        if constexpr (requires { Json(record.toMap()); }) {
            return Json(record.toMap());
        } else {
            static_assert(requires { record.toJson(); }, "a stored record needs toMap() or toJson()");
            return parseRecordText(record.toJson());
        }
    }
    static Json parseRecordText(const QString& text);
    static Json parseRecordText(const std::string& text);

    // One of: a JSON value, stored text (after a restart) or a record (in the run that wrote it).
    // The JSON form of the latter two is made on first use and kept.
    struct State {
        std::optional<Json> json;
        std::string storedText;
        bool fromText = false;
        std::type_index objectType = std::type_index(typeid(void));
        std::shared_ptr<const void> object;
        std::function<Json()> encode;
    };

    std::shared_ptr<State> _state;
};
