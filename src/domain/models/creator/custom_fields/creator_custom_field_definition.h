#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/models/creator/custom_fields/creator_custom_field_option.h"
#include "domain/models/creator/custom_fields/creator_custom_field_scope.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

struct CreatorCustomFieldDefinitionFields {
    std::optional<qint64> id{}; // the local row id; not part of the JSON form
    QString syncId{};
    CreatorCustomFieldScope scope = CreatorCustomFieldScope::inventory;
    CreatorCustomFieldType fieldType = CreatorCustomFieldType::text;
    QString name{};
    std::vector<CreatorCustomFieldOption> options{}; // only a single-select field has any
    double sortOrder = 0.0;
    bool isArchived = false;
    Instant createdAt{};
    Instant updatedAt{};
};

struct CreatorCustomFieldDefinitionChanges {
    std::optional<qint64> id{};
    std::optional<std::vector<CreatorCustomFieldOption>> options{};
};

// A user-defined field of one kind of creator record, as synchronisation delivers it.
class CreatorCustomFieldDefinition {
public:
    // Checks the identity, name, order, times and options in that order (ArgumentError);
    // the name is kept trimmed and the times in UTC.
    explicit CreatorCustomFieldDefinition(CreatorCustomFieldDefinitionFields fields);

    // The strict reader: exactly the keys of toJson, every failure a FormatError.
    static CreatorCustomFieldDefinition fromJson(const Json &json);
    Json toJson() const;
    // The rules run again on the copy.
    CreatorCustomFieldDefinition copyWith(const CreatorCustomFieldDefinitionChanges &changes) const;

    const std::optional<qint64> &id() const { return _f.id; }
    const QString &syncId() const { return _f.syncId; }
    CreatorCustomFieldScope scope() const { return _f.scope; }
    CreatorCustomFieldType fieldType() const { return _f.fieldType; }
    const QString &name() const { return _f.name; }
    const std::vector<CreatorCustomFieldOption> &options() const { return _f.options; }
    double sortOrder() const { return _f.sortOrder; }
    bool isArchived() const { return _f.isArchived; }
    const Instant &createdAt() const { return _f.createdAt; }
    const Instant &updatedAt() const { return _f.updatedAt; }

    // Every field, the local id included; sort orders compare numerically, so NaN never
    // equals itself (the constructor refuses NaN anyway).
    bool operator==(const CreatorCustomFieldDefinition &other) const;

private:
    CreatorCustomFieldDefinitionFields _f;
};

} // namespace orvel
