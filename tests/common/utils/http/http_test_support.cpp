#include "tests/common/utils/http/http_test_support.h"

#include "common/utils/http/serializer_util.h"

QB_RECORD_IMPL(ProbeItem, PROBE_ITEM_FIELDS)

void installProbeSerializers() {
    if (SerializerUtil::instance() != nullptr) {
        return;
    }
    auto registry = std::make_shared<SerializerRegistry>();
    registry->addRecord<ProbeItem>();
    registry->addListFactory<ProbeItem>();
    SerializerUtil::install(std::make_shared<SerializerUtil>(registry, QList<std::type_index>{typeid(ProbeItem)}));
}
