#pragma once

#include "domain/models/creator/custom_fields/creator_custom_field_definition.h"
#include "domain/models/creator/custom_fields/creator_custom_field_edits.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// The custom fields of one record as a form loads them.
class CreatorCustomFieldSnapshot {
public:
    // ArgumentError when only one of record id and record sync id is given, or a
    // definition belongs to another kind of record.
    CreatorCustomFieldSnapshot(std::vector<CreatorCustomFieldDefinition> definitions, CreatorCustomFieldScope scope,
                               std::optional<qint64> recordId, std::optional<QString> recordSyncId,
                               CreatorCustomFieldValueList values);

    // The form's values that differ from the stored ones, each checked against its field.
    CreatorCustomFieldEdits edits(const CreatorCustomFieldValueList &currentValues) const;

    CreatorCustomFieldScope scope() const { return _scope; }
    const std::optional<qint64> &recordId() const { return _recordId; }
    const std::optional<QString> &recordSyncId() const { return _recordSyncId; }
    const std::vector<CreatorCustomFieldDefinition> &definitions() const { return _definitions; }
    const CreatorCustomFieldValueList &values() const { return _values; }

private:
    std::vector<CreatorCustomFieldDefinition> _definitions;
    CreatorCustomFieldScope _scope;
    std::optional<qint64> _recordId;
    std::optional<QString> _recordSyncId;
    CreatorCustomFieldValueList _values;
};

} // namespace orvel
