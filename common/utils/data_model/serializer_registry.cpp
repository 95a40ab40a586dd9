/*
 * Keeps two indexes over the same serializer objects, one by C++ type and one by wire name, and
 * fills both with the plain kinds on construction. Both hold bare pointers, so whatever is passed
 * to add must outlive the registry. Lookups give null for an unknown key, which serialize and
 * deserialize in the header turn into an exception.
 */
#include "common/utils/data_model/serializer_registry.h"

SerializerRegistry::SerializerRegistry() {
    // Static, so the addresses stored below stay valid after the constructor returns; every
    // registry shares these instances.
    static const CodecSerializer<QString> text;
    static const CodecSerializer<qint64> integer;
    static const CodecSerializer<double> real;
    static const CodecSerializer<Decimal> decimal;
    static const CodecSerializer<bool> boolean;
    static const CodecSerializer<QDateTime> dateTime;
    for (const Serializer* serializer : {static_cast<const Serializer*>(&text), static_cast<const Serializer*>(&integer),
                                         static_cast<const Serializer*>(&real), static_cast<const Serializer*>(&decimal),
                                         static_cast<const Serializer*>(&boolean),
                                         static_cast<const Serializer*>(&dateTime)}) {
        add(*serializer);
    }
}

void SerializerRegistry::add(const Serializer& serializer) {
    _byType[serializer.type()] = &serializer;
    _byWireName.insert(serializer.wireName(), &serializer);
}

const Serializer* SerializerRegistry::find(std::type_index type) const {
    const auto it = _byType.find(type);
    return it == _byType.end() ? nullptr : it->second;
}

const Serializer* SerializerRegistry::findByWireName(const QString& wireName) const {
    return _byWireName.value(wireName, nullptr);
}

void SerializerRegistry::_throwMissing(std::type_index type) {
    throw RecordArgumentError(std::string("No serializer is registered for ") + type.name());
}
