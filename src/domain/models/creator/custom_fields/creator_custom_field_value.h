#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/models/creator/custom_fields/creator_custom_field_scope.h"

#include <QString>
#include <optional>

namespace orvel {

// "creator-field-value:" and the SHA-256 of the field, the scope's name and the record,
// joined by U+0000. ArgumentError for an id that is empty, too long (200 and 256 code
// points) or holds a control character.
QString creatorCustomFieldValueSyncId(const QString &fieldSyncId, CreatorCustomFieldScope scope,
                                      const QString &recordSyncId);

struct CreatorCustomFieldValueFields {
    QString fieldSyncId{};
    CreatorCustomFieldScope scope = CreatorCustomFieldScope::inventory;
    QString targetSyncId{};         // the record's sync id
    std::optional<QString> value{}; // 1 to 4,000 code points; none when cleared
    Instant createdAt{};
    Instant updatedAt{};
};

// The synchronised form of one custom field value of one record.
class CreatorCustomFieldValue {
public:
    // ArgumentError for the identities, FormatError "Creator özel alan değeri geçersiz."
    // for a blank target, a value of the wrong length or times out of order or range.
    explicit CreatorCustomFieldValue(CreatorCustomFieldValueFields fields);

    // The strict reader; the "sync_id" it carries must be the derived one.
    static CreatorCustomFieldValue fromJson(const Json &json);
    Json toJson() const;
    QString syncId() const;

    const QString &fieldSyncId() const { return _f.fieldSyncId; }
    CreatorCustomFieldScope scope() const { return _f.scope; }
    const QString &targetSyncId() const { return _f.targetSyncId; }
    const std::optional<QString> &value() const { return _f.value; }
    const Instant &createdAt() const { return _f.createdAt; }
    const Instant &updatedAt() const { return _f.updatedAt; }

private:
    CreatorCustomFieldValueFields _f;
};

} // namespace orvel
