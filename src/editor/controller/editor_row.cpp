/*
 * Wraps row fields in one shared constant object, derives changed copies from it and hashes the
 * fields.
 */
#include "editor/controller/editor_row.h"

#include <QHashFunctions>

namespace orvel {

EditorRow::EditorRow(EditorRowFields fields) : _d(std::make_shared<const Shared>(Shared{std::move(fields)})) {}

EditorRow EditorRow::copyWith(const EditorRowChanges &changes) const
{
    // The copy is a new object even when no change is set, so isSameObject fails against this row
    // and its text check starts again as not done.
    EditorRowFields fields = _d->fields;
    fields.id = changes.id.applyTo(fields.id);
    fields.depth = changed(changes.depth, fields.depth);
    fields.title = changed(changes.title, fields.title);
    fields.isCompleted = changed(changes.isCompleted, fields.isCompleted);
    fields.blockType = changed(changes.blockType, fields.blockType);
    fields.priority = changed(changes.priority, fields.priority);
    fields.textFormat = changed(changes.textFormat, fields.textFormat);
    fields.table = changes.table.applyTo(fields.table);
    return EditorRow(std::move(fields));
}

size_t qHash(const EditorRow &row, size_t seed)
{
    const EditorRowFields &f = row.fields();
    // A missing id hashes like 0 and a missing planned date like -1; such rows can collide, and
    // operator== still tells them apart.
    seed = qHashMulti(seed, f.localKey, f.id.value_or(0), f.depth, f.title, f.isCompleted,
                      f.createdAt.microsecondsSinceEpoch(), static_cast<int>(f.blockType), f.priority,
                      f.plannedDate ? f.plannedDate->microsecondsSinceEpoch() : -1, f.textFormat);
    return f.table ? qHashMulti(seed, *f.table) : seed;
}

} // namespace orvel
