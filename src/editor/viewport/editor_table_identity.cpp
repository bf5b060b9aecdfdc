/*
 * Compares and hashes tables by the storage they share, so that they can serve as cache keys
 * without their cells being read.
 */
#include "editor/viewport/editor_table_identity.h"

#include <QHashFunctions>

namespace orvel {

bool EditorTableIdentity::isSameEditorTable(const DocumentTable &a, const DocumentTable &b)
{
    return a.rows().isSharedWith(b.rows()) && a.columns().isSharedWith(b.columns()) && a.headerRow() == b.headerRow() &&
           a.id() == b.id();
}

// The id is left out of the hash but compared in isSameEditorTable; equal identities still hash
// alike.
size_t qHash(const EditorTableIdentity &identity, size_t seed)
{
    const DocumentTable &table = identity.table();
    return qHashMulti(seed, static_cast<const void *>(table.rows().constData()),
                      static_cast<const void *>(table.columns().constData()), table.headerRow());
}

} // namespace orvel
