#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "domain/models/creator/custom_fields/creator_custom_field_definition.h"
#include "domain/models/creator/custom_fields/creator_custom_field_value.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// A custom field definition whose payload is the record's own JSON form behind
// "payload_version"; its sync id is the definition's.
class CanonicalCreatorCustomFieldDefinitionPayload final : public CanonicalInboundPayload {
public:
    explicit CanonicalCreatorCustomFieldDefinitionPayload(CreatorCustomFieldDefinition definition)
        : _definition(std::move(definition))
    {
    }

    const CreatorCustomFieldDefinition &definition() const { return _definition; }
    QString syncId() const override { return _definition.syncId(); }
    Json toMap() const override;

private:
    CreatorCustomFieldDefinition _definition;
};

// One custom field value; its sync id is derived from the field, the scope and the owner,
// so every device names the same value alike.
class CanonicalCreatorCustomFieldValuePayload final : public CanonicalInboundPayload {
public:
    explicit CanonicalCreatorCustomFieldValuePayload(CreatorCustomFieldValue value) : _value(std::move(value)) {}

    const CreatorCustomFieldValue &value() const { return _value; }
    QString syncId() const override { return _value.syncId(); }
    Json toMap() const override;

private:
    CreatorCustomFieldValue _value;
};

// The encoders build the payload from the row and send what their own decoder gives back,
// so a row and a payload are refused in the same words. They throw
// CanonicalPayloadCodecException; the decoders CanonicalPayloadDecoderException.
Json encodeCreatorCustomFieldDefinitionPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
Json encodeCreatorCustomFieldValuePayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalCreatorCustomFieldDefinitionPayload decodeCreatorCustomFieldDefinitionPayload(const Json &payload);
CanonicalCreatorCustomFieldValuePayload decodeCreatorCustomFieldValuePayload(const Json &payload);

} // namespace orvel
