/*
 * Turns a QVariant tree into ordered JSON: containers recurse into looseValueToJson for each
 * member, and scalars end the recursion. A QVariantMap gives its keys in sorted order, while a
 * QVariantHash gives them in no fixed order, so equal hashes may produce differently ordered text.
 */
#include "common/utils/storage/loose_value_json.h"

#include <QVariantList>
#include <QVariantMap>

using Json = nlohmann::ordered_json;

Json looseValueToJson(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return nullptr;
    }
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        Json object = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            object[it.key().toStdString()] = looseValueToJson(it.value());
        }
        return object;
    }
    case QMetaType::QVariantHash: {
        Json object = Json::object();
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
            object[it.key().toStdString()] = looseValueToJson(it.value());
        }
        return object;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json array = Json::array();
        for (const QVariant& item : value.toList()) {
            array.push_back(looseValueToJson(item));
        }
        return array;
    }
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        // Signed and unsigned integers are kept apart because neither 64-bit type holds the
        // other's range: 18446744073709551615 fits the unsigned branch below but would turn into
        // -1 here.
        return static_cast<std::int64_t>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return static_cast<std::uint64_t>(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        break;
    }
    // Types without a case above, such as a byte array or a date, end up here; one that has no
    // conversion to text is written as null rather than dropped, so a list keeps its length.
    if (value.canConvert<QString>()) {
        return value.toString().toStdString();
    }
    return nullptr;
}
