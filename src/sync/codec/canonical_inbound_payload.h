#pragma once

#include "core/utils/json.h"

#include <QString>
#include <utility>

namespace orvel {

// A strictly decoded inbound payload: its entity's sync id and its canonical map, keys in
// the entity's order beginning with "payload_version", instants in the canonical UTC form,
// dates as "YYYY-MM-DD", sort orders as real numbers and flags as booleans.
class CanonicalInboundPayload {
public:
    virtual ~CanonicalInboundPayload() = default;
    virtual QString syncId() const = 0;
    virtual Json toMap() const = 0;
};

// The typed payload of one entity: immutable fields, one per payload key (the constant
// payload version aside). `canonicalPayloadMap(fields)` writes the map of each kind.
template <class Fields>
class CanonicalPayloadOf final : public CanonicalInboundPayload {
public:
    explicit CanonicalPayloadOf(Fields fields) : _fields(std::move(fields)) {}

    const Fields &fields() const { return _fields; }
    QString syncId() const override { return _fields.syncId; }
    Json toMap() const override { return canonicalPayloadMap(_fields); }

private:
    Fields _fields;
};

} // namespace orvel
