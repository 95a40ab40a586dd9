#include "common/utils/http/serializer_util.h"

namespace {
std::shared_ptr<SerializerUtil>& slot() {
    static std::shared_ptr<SerializerUtil> holder;
    return holder;
}
}  // namespace

SerializerUtil::SerializerUtil(std::shared_ptr<const SerializerRegistry> serializers, QList<std::type_index> types)
    : _serializers(std::move(serializers)), _types(std::move(types)) {}

bool SerializerUtil::install(std::shared_ptr<SerializerUtil> util) {
    if (slot() || !util || !util->_serializers) {
        return slot() == util && util != nullptr;
    }
    slot() = std::move(util);
    return true;
}

const SerializerUtil* SerializerUtil::instance() {
    return slot().get();
}

namespace serializer_detail {

void throwNotOfType(const nlohmann::ordered_json& value, const char* wanted) {
    throw std::invalid_argument("type '" + std::string(value.type_name()) + "' is not a subtype of type '" + wanted +
                                "'");
}

void throwNoRegistry() {
    throw std::logic_error("no serializer registry installed");
}

QString textOf(const nlohmann::ordered_json& value) {
    return variantText(looseValueFromJson(value));
}

}  // namespace serializer_detail
