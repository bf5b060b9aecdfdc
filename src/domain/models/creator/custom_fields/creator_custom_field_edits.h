#pragma once

#include "domain/models/creator/custom_fields/creator_custom_field_scope.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace orvel {

// Custom field values of one record: field sync id and value text (none when cleared),
// in the order the form gave them.
using CreatorCustomFieldValueList = std::vector<std::pair<QString, std::optional<QString>>>;

// The entry of `fieldSyncId`, or nullptr.
const std::optional<QString> *findCreatorCustomFieldValue(const CreatorCustomFieldValueList &values,
                                                          const QString &fieldSyncId);

// The changed custom field values of one record with the values they replace; the record
// store writes them inside its own transaction.
struct CreatorCustomFieldEdits {
    CreatorCustomFieldScope scope = CreatorCustomFieldScope::inventory;
    std::optional<qint64> recordId{};        // none for a record not yet created
    std::optional<QString> recordSyncId{};   // none exactly when the record id is none
    CreatorCustomFieldValueList replacedValues{}; // what the form was loaded with
    CreatorCustomFieldValueList newValues{};      // same fields, only the changed ones
};

} // namespace orvel
