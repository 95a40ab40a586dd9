#pragma once

namespace record_detail {
struct SlotAccess;
}

// What every builder that can sit inside a record builder (record, list and map builders) carries:
// whether its field was cleared with `= std::nullopt`. Reading the field through the outer builder
// makes it present again (empty), which is why an optional nested field that is merely read builds
// as empty, not as absent.
class NestedBuilderState {
public:
    bool isAbsent() const { return _absent; }

protected:
    bool _absent = false;
    friend struct record_detail::SlotAccess;
};
