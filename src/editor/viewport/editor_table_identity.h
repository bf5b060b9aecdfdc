#pragma once

#include "domain/document/document_table.h"

#include <cstddef>

namespace orvel {

// One table object, as the layouts' caches tell tables apart: a table value and its
// copies share their storage, and a row carried over unchanged carries its table's
// storage with it, while every edit of a table builds new storage. Two tables are the
// same object when they share it, whatever their contents; equal tables built apart are
// different objects. Holding the identity keeps the storage alive, so its address can
// never be reused for another table while a cache remembers it.
class EditorTableIdentity {
public:
    explicit EditorTableIdentity(DocumentTable table) : _table(std::move(table)) {}

    const DocumentTable &table() const { return _table; }
    bool operator==(const EditorTableIdentity &other) const { return isSameEditorTable(_table, other._table); }

    static bool isSameEditorTable(const DocumentTable &a, const DocumentTable &b);

private:
    DocumentTable _table;
};

size_t qHash(const EditorTableIdentity &identity, size_t seed = 0);

} // namespace orvel
