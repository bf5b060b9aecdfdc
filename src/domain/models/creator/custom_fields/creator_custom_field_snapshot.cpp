/*
 * Compares what a form now holds with what it was loaded with, and yields the difference as edits.
 * The constructor ties the definitions to one kind of record, and edits relies on them to look up
 * and validate each value before comparing it with the loaded one.
 */
#include "domain/models/creator/custom_fields/creator_custom_field_snapshot.h"

#include "core/errors/errors.h"
#include "domain/models/creator/custom_fields/creator_custom_field_rules.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace orvel {

// The first match wins if a field is listed twice. A null result means no entry, while a pointer
// to an empty optional means an entry without a value; the pointer refers into the list and lasts
// only as long as that element.
const std::optional<QString> *findCreatorCustomFieldValue(const CreatorCustomFieldValueList &values,
                                                          const QString &fieldSyncId)
{
    for (const auto &[field, value] : values)
        if (field == fieldSyncId)
            return &value;
    return nullptr;
}

CreatorCustomFieldSnapshot::CreatorCustomFieldSnapshot(std::vector<CreatorCustomFieldDefinition> definitions,
                                                       CreatorCustomFieldScope scope, std::optional<qint64> recordId,
                                                       std::optional<QString> recordSyncId,
                                                       CreatorCustomFieldValueList values)
    : _definitions(std::move(definitions)), _scope(scope), _recordId(recordId), _recordSyncId(std::move(recordSyncId)),
      _values(std::move(values))
{
    if (_recordId.has_value() != _recordSyncId.has_value())
        throw ArgumentError(u"Özel alan kaydının kimliği eksik."_s);
    for (const CreatorCustomFieldDefinition &definition : _definitions)
        if (definition.scope() != _scope)
            throw ArgumentError(u"Özel alan farklı bir kayıt türüne ait."_s);
}

CreatorCustomFieldEdits CreatorCustomFieldSnapshot::edits(const CreatorCustomFieldValueList &currentValues) const
{
    // The pointers refer to elements of _definitions, which this const method leaves in place.
    QHash<QString, const CreatorCustomFieldDefinition *> bySyncId;
    for (const CreatorCustomFieldDefinition &definition : _definitions)
        bySyncId.insert(definition.syncId(), &definition);
    CreatorCustomFieldEdits edits{.scope = _scope, .recordId = _recordId, .recordSyncId = _recordSyncId};
    for (const auto &[field, value] : currentValues) {
        // QHash yields a null pointer for an unknown key.
        const CreatorCustomFieldDefinition *definition = bySyncId.value(field);
        if (!definition)
            throw ArgumentError(u"Alan tanımı bu formda bulunmuyor."_s);
        // Runs before the comparison, so even an unchanged value is refused if it does not fit its
        // field.
        validateCreatorCustomFieldValue(*definition, value);
        const std::optional<QString> *stored = findCreatorCustomFieldValue(_values, field);
        // A missing entry and a cleared one count as the same, so leaving an unset field empty is
        // no edit.
        const std::optional<QString> storedValue = stored ? *stored : std::nullopt;
        if (storedValue == value)
            continue;
        // Both lists grow together, so equal positions in them belong to the same field. Fields
        // absent from currentValues yield no edit.
        edits.newValues.emplace_back(field, value);
        edits.replacedValues.emplace_back(field, storedValue);
    }
    return edits;
}

} // namespace orvel
