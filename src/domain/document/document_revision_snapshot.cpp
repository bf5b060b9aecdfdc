/*
 * Builds, compares and serialises whole document snapshots. Text enters through decode(), which
 * parses it and passes it to fromJson(); readSnapshot() then checks the version and shape, and the
 * constructor checks that identities are unique across all columns. In the other direction
 * fingerprint() hashes encoded(), which is the written form of toJson(). Both results are computed
 * on first use and kept in a cache that copies of a snapshot share, which holds only as long as
 * the content is never changed after construction.
 */
#include "domain/document/document_revision_snapshot.h"

#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "core/utils/uuid.h"
#include "domain/document/document_json.h"

#include <QSet>
#include <mutex>

namespace orvel {

// Written once by whichever reader comes first.
struct DocumentRevisionSnapshot::Cache {
    // A once_flag can be neither copied nor moved, so the flags live behind the shared pointer and
    // the snapshot itself stays copyable.
    std::once_flag encodedOnce;
    QString encoded;
    std::once_flag fingerprintOnce;
    QString fingerprint;
};

namespace {

void claim(QSet<QString> &seen, const QString &id)
{
    if (seen.contains(id))
        throw documentRevisionError();
    seen.insert(id);
}

bool sameBlock(const DocumentRevisionBlock &mine, const DocumentRevisionBlock &persisted)
{
    // A block read back from storage must have a sync id. A draft has none yet and matches any id,
    // while a block that already has one must find the same. Keys are not compared, because a
    // draft's key changes once it is stored.
    if (!persisted.syncId() || (mine.syncId() && mine.syncId() != persisted.syncId()))
        return false;
    // Planned dates are compared by calendar day only, so a differing time of day does not count
    // as a change.
    const auto dateText = [](const std::optional<Instant> &date) {
        return date ? std::optional<QString>(dateKey(*date)) : std::nullopt;
    };
    return mine.depth() == persisted.depth() && mine.text() == persisted.text() && mine.type() == persisted.type()
        && mine.completed() == persisted.completed() && mine.priority() == persisted.priority()
        && mine.format() == persisted.format() && mine.tableData() == persisted.tableData()
        && mine.createdAt().isAtSameMomentAs(persisted.createdAt())
        && dateText(mine.plannedDate()) == dateText(persisted.plannedDate());
}

DocumentRevisionSnapshot readSnapshot(const Json &value)
{
    if (!value.is_object())
        throw documentRevisionError();
    const std::optional<qint64> version = jsonInteger(jsonEntry(value, "version"));
    if (!version || *version < 1 || *version > 3)
        throw documentRevisionError();
    const bool withBody = *version >= 2;
    // The key set belongs to the version: version 1 must not carry "legacy_markdown_body", and
    // versions 2 and 3 must.
    const bool shaped = withBody ? jsonHasExactKeys(value, {"version", "title", "columns", "legacy_markdown_body"})
                                 : jsonHasExactKeys(value, {"version", "title", "columns"});
    if (!shaped || !value["title"].is_string() || !value["columns"].is_array())
        throw documentRevisionError();
    std::optional<QString> body;
    if (withBody) {
        const Json &bodyValue = value["legacy_markdown_body"];
        // Version 2 exists for the body and needs a string; version 3 may also have null, as its
        // tables alone justify the number.
        if (!(bodyValue.is_string() || (*version == 3 && bodyValue.is_null())))
            throw documentRevisionError();
        if (bodyValue.is_string())
            body = jsonQString(bodyValue);
    }
    QList<DocumentRevisionColumn> columns;
    for (const Json &column : value["columns"])
        columns.push_back(DocumentRevisionColumn::fromJson(column, *version == 3));
    DocumentRevisionSnapshot snapshot(std::move(columns), jsonQString(value["title"]), body);
    // Version 3 without a table is refused. Together with the body rules this means that an
    // accepted version is the one toJson() would write again.
    if (snapshot.hasTables() != (*version == 3))
        throw documentRevisionError();
    return snapshot;
}

} // namespace

DocumentRevisionSnapshot::DocumentRevisionSnapshot(QList<DocumentRevisionColumn> columns, QString title,
                                                   std::optional<QString> legacyMarkdownBody)
    : _columns(std::move(columns)), _title(std::move(title)), _legacyMarkdownBody(std::move(legacyMarkdownBody)),
      _cache(std::make_shared<Cache>())
{
    if (_columns.isEmpty())
        throw documentRevisionError();
    // Three separate sets, so a block key may equal a table id, but no identity may repeat within
    // its own kind, even in another column.
    QSet<QString> keys;
    QSet<QString> syncIds;
    QSet<QString> tableIds;
    for (const DocumentRevisionColumn &column : _columns) {
        for (const DocumentRevisionBlock &block : column.blocks()) {
            claim(keys, block.key());
            if (block.syncId())
                claim(syncIds, *block.syncId());
            // This covers the ids of the table, its columns, rows and cells, so two tables cannot
            // share even a cell id.
            if (block.tableData())
                for (const QString &id : block.tableData()->identities())
                    claim(tableIds, id);
        }
    }
}

bool DocumentRevisionSnapshot::hasTables() const
{
    for (const DocumentRevisionColumn &column : _columns)
        for (const DocumentRevisionBlock &block : column.blocks())
            if (block.tableData())
                return true;
    return false;
}

int DocumentRevisionSnapshot::blockCount() const
{
    int count = 0;
    for (const DocumentRevisionColumn &column : _columns)
        count += static_cast<int>(column.blocks().size());
    return count;
}

Json DocumentRevisionSnapshot::toJson() const
{
    const bool tables = hasTables();
    Json columns = Json::array();
    for (const DocumentRevisionColumn &column : _columns)
        columns.push_back(column.toJson());
    Json map = Json::object();
    map["version"] = tables ? 3 : (_legacyMarkdownBody ? 2 : 1);
    map["title"] = jsonString(_title);
    map["columns"] = std::move(columns);
    // Version 3 writes the key even without a body, as null, because the reader demands it.
    if (tables || _legacyMarkdownBody)
        map["legacy_markdown_body"] = _legacyMarkdownBody ? Json(jsonString(*_legacyMarkdownBody)) : Json(nullptr);
    return map;
}

const QString &DocumentRevisionSnapshot::encoded() const
{
    // Concurrent first readers wait for one computation. Should it throw, the flag stays unset and
    // the next call tries again.
    std::call_once(_cache->encodedOnce, [this] { _cache->encoded = writeJson(toJson()); });
    return _cache->encoded;
}

const QString &DocumentRevisionSnapshot::fingerprint() const
{
    // encoded() runs its own call_once inside this one, which works because the two results have
    // separate flags; a shared flag would deadlock.
    std::call_once(_cache->fingerprintOnce, [this] { _cache->fingerprint = sha256Hex(encoded().toUtf8()); });
    return _cache->fingerprint;
}

bool DocumentRevisionSnapshot::matchesPersistedResult(const DocumentRevisionSnapshot &persisted) const
{
    if (_title != persisted._title || _columns.size() != persisted._columns.size())
        return false;
    // One-sided on purpose of the comparison: a body here must be found in the persisted snapshot,
    // but a body found only there is no mismatch.
    if (_legacyMarkdownBody && _legacyMarkdownBody != persisted._legacyMarkdownBody)
        return false;
    for (qsizetype c = 0; c < _columns.size(); ++c) {
        const QList<DocumentRevisionBlock> &mine = _columns[c].blocks();
        const QList<DocumentRevisionBlock> &theirs = persisted._columns[c].blocks();
        if (!(_columns[c].weight() == persisted._columns[c].weight()) || mine.size() != theirs.size())
            return false;
        for (qsizetype b = 0; b < mine.size(); ++b)
            if (!sameBlock(mine[b], theirs[b]))
                return false;
    }
    return true;
}

DocumentRevisionSnapshot DocumentRevisionSnapshot::withFreshTableIdentities() const
{
    // All existing ids are collected before the first new one is made, so a new id cannot collide
    // with a table that comes later in the document.
    QSet<QString> used;
    for (const DocumentRevisionColumn &column : _columns)
        for (const DocumentRevisionBlock &block : column.blocks())
            if (block.tableData())
                for (const QString &id : block.tableData()->identities())
                    used.insert(id);
    const auto newId = [&used] {
        QString id = newUuidV4();
        // Claiming also records the new id, which keeps the fresh ids distinct from each other
        // across tables.
        claim(used, id);
        return id;
    };
    QList<DocumentRevisionColumn> columns;
    for (const DocumentRevisionColumn &column : _columns) {
        QList<DocumentRevisionBlock> blocks;
        for (const DocumentRevisionBlock &block : column.blocks())
            blocks.push_back(block.tableData() ? block.withTable(block.tableData()->reidentify(newId)) : block);
        columns.push_back(DocumentRevisionColumn(std::move(blocks), column.weight()));
    }
    return DocumentRevisionSnapshot(std::move(columns), _title, _legacyMarkdownBody);
}

DocumentRevisionSnapshot DocumentRevisionSnapshot::fromJson(const Json &value)
{
    // Blocks, formats and tables raise errors of their own; they are replaced here so that the
    // caller sees one message for every refused snapshot.
    try {
        return readSnapshot(value);
    } catch (const FormatError &) {
        throw documentRevisionError();
    } catch (const ArgumentError &) {
        throw documentRevisionError();
    }
}

DocumentRevisionSnapshot DocumentRevisionSnapshot::decode(const QString &text)
{
    try {
        return fromJson(parseJson(text));
    } catch (const FormatError &) {
        throw documentRevisionError();
    }
}

} // namespace orvel
