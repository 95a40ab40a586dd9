/*
 * Keeps the serializer registry in a ServiceRegistry slot and supplies the plain functions behind
 * the header's templates. `install` fills the slot, and the templates reach it through `instance`.
 * `textOf` writes a JSON value as text and `parseServerText` reads text as JSON; `bvConvert`
 * chains the two for a registered type whose value came as something other than an object.
 */
#include "common/utils/http/serializer_util.h"

#include "common/utils/convert/json_depth.h"
#include "common/utils/convert/json_exact_number.h"
#include "common/utils/runtime/service_registry.h"

#include <QLocale>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

SerializerUtil::SerializerUtil(std::shared_ptr<const SerializerRegistry> serializers, QList<std::type_index> types)
    : _serializers(std::move(serializers)), _types(std::move(types)) {}

bool SerializerUtil::install(std::shared_ptr<SerializerUtil> util) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    const auto holder = registry.findShared<SerializerUtil>();
    if (holder || !util || !util->_serializers) {
        // True only when `util` is already the holder, so repeating an install succeeds. The null
        // test is needed because an empty slot compares equal to a null `util`.
        return holder == util && util != nullptr;
    }
    registry.put<SerializerUtil>(std::move(util), /*permanent=*/true);
    return true;
}

const SerializerUtil* SerializerUtil::instance() {
    return ServiceRegistry::instance().find<SerializerUtil>();
}

namespace serializer_detail {

void throwNotOfType(const nlohmann::ordered_json& value, const char* wanted) {
    throw std::invalid_argument("type '" + std::string(value.type_name()) + "' is not a subtype of type '" + wanted +
                                "'");
}

void throwNoRegistry() {
    throw std::logic_error("no serializer registry installed");
}

nlohmann::ordered_json parseServerText(std::string_view text) {
    // Checked on the raw text, so that nesting beyond the limit is refused before any value is
    // built.
    if (!jsonDepthWithin(text)) {
        throw std::invalid_argument("JSON text nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    return parseJsonExact(text, true);
}

namespace {

using Json = nlohmann::ordered_json;

QString scalarText(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        // The shortest digits that read back as the same double: 0.1 gives "0.1" and 2.0 gives
        // "2".
        return QString::number(value.get<double>(), 'g', QLocale::FloatingPointShortest);
    case Json::value_t::string:
        // exactNumberText is asked first; the string itself is used only when it gives nothing.
        if (const auto number = exactNumberText(value)) {
            return QString::fromLatin1(number->data(), qsizetype(number->size()));
        }
        return QString::fromStdString(value.get_ref<const std::string&>());
    default:
        return QString::fromLatin1(value.type_name());
    }
}

// An array or object being written: its members in the order they are written.
struct OpenContainer {
    bool object = false;
    // The pointers lead into the value passed to `textOf`, which must stay unchanged until that
    // returns. Array elements have an empty key.
    std::vector<std::pair<QString, const Json*>> members;
    // Index of the member to write next; once it equals the size, only the closing bracket is
    // left.
    std::size_t next = 0;
};

}  // namespace

// The same text as variantText(looseValueFromJson(value)) — "[a, b]", "{key: value}" with the keys in
// sorted order — written without recursion, so no nesting can exhaust the stack.
QString textOf(const nlohmann::ordered_json& value) {
    QString out;
    std::vector<OpenContainer> open;
    // Writes a scalar in full, but of a container only the opening bracket; its members are left
    // on `open` for the loop below.
    auto write = [&out, &open](const Json& item) {
        if (item.is_array()) {
            OpenContainer container;
            container.members.reserve(item.size());
            for (const Json& element : item) {
                container.members.emplace_back(QString(), &element);
            }
            out += QLatin1Char('[');
            open.push_back(std::move(container));
        } else if (item.is_object()) {
            OpenContainer container;
            container.object = true;
            container.members.reserve(item.size());
            for (auto it = item.begin(); it != item.end(); ++it) {
                container.members.emplace_back(QString::fromStdString(it.key()), &it.value());
            }
            // ordered_json keeps the order of insertion, so {"b":1,"a":2} has to be sorted here to
            // come out as "{a: 2, b: 1}".
            std::stable_sort(container.members.begin(), container.members.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            out += QLatin1Char('{');
            open.push_back(std::move(container));
        } else {
            out += scalarText(item);
        }
    };
    write(value);
    // Each round closes the innermost container or writes its next member. For [1, [2]] the rounds
    // add "1", then ", [" with a second container on the stack, then "2", "]" and "]", after which
    // the stack is empty.
    while (!open.empty()) {
        OpenContainer& top = open.back();
        if (top.next == top.members.size()) {
            out += top.object ? QLatin1Char('}') : QLatin1Char(']');
            open.pop_back();
            continue;
        }
        if (top.next > 0) {
            out += QStringLiteral(", ");
        }
        // `next` moves on before the member is written, so the outer container continues behind an
        // inner one once that has closed.
        const auto& [key, member] = top.members[top.next++];
        if (top.object) {
            out += key + QStringLiteral(": ");
        }
        const Json* next = member;
        write(*next);  // may grow `open`, so nothing of `top` is used after it
    }
    return out;
}

}  // namespace serializer_detail
