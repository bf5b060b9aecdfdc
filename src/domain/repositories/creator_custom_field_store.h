#pragma once

#include "domain/models/creator/custom_fields/creator_custom_field_definition.h"
#include "domain/models/creator/custom_fields/creator_custom_field_snapshot.h"

#include <optional>
#include <vector>

namespace orvel {

// The custom fields that the record forms read.
class CreatorCustomFieldStore {
public:
    virtual ~CreatorCustomFieldStore() = default;

    // The fields of one kind of record: active before archived, then by order and sync id.
    virtual std::vector<CreatorCustomFieldDefinition> loadDefinitions(CreatorCustomFieldScope scope) = 0;
    // The fields and stored values of a record; without an id, of a record not yet created.
    virtual CreatorCustomFieldSnapshot loadRecordSnapshot(CreatorCustomFieldScope scope,
                                                          std::optional<qint64> recordId) = 0;
};

} // namespace orvel
