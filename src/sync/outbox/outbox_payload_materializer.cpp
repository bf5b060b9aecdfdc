/*
 * Turns queued outbox rows into the payloads to push, built from the records as they are in the
 * local tables now. A Batch gathers the keys of the upserts, loads their rows, adds note content
 * and routine platforms, and then looks up the sync ids of the related rows, so that encoding
 * resolves relations from memory. The steps share the hashes of the Batch and must run in that
 * order. A data error found on the way is kept as a refusal of its record and comes back in that
 * record's result, while a database error ends the whole batch.
 */
#include "sync/outbox/outbox_payload_materializer.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "data/repositories/sql_id_chunks.h"
#include "data/repositories/sqlite_notes_store.h"
#include "sync/codec/canonical_payload_codec.h"
#include "sync/codec/local_sync_id_resolver.h"
#include "sync/outbox/outbox_relation_columns.h"

#include <QHash>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A NULL or a number gives nullopt and no error, so callers can pass over a row whose identifying
// columns are not text.
std::optional<QString> textOf(const SqlRow &row, const QString &column)
{
    const SqlValue &value = row.value(column);
    return value.isText() ? std::optional<QString>(value.toText()) : std::nullopt;
}

// Runs `run` over consecutive slices of `keys` with their placeholder list.
void forEachTextChunk(const QStringList &keys,
                      const std::function<void(const QString &placeholders, const std::vector<SqlValue> &values)> &run)
{
    // Slices keep the number of bound values in one statement within kSqlIdChunkSize. An empty key
    // list runs nothing, so no query is made with an empty IN list.
    for (qsizetype start = 0; start < keys.size(); start += qsizetype(kSqlIdChunkSize)) {
        const QStringList slice = keys.mid(start, qsizetype(kSqlIdChunkSize));
        run(sqlPlaceholders(std::size_t(slice.size())), {slice.begin(), slice.end()});
    }
}

// An exception_ptr can be read only by throwing it again. The pointer must hold an OrvelError; an
// exception of another type would leave this function.
QString refusalMessage(const std::exception_ptr &refusal)
{
    try {
        std::rethrow_exception(refusal);
    } catch (const OrvelError &error) {
        return error.message();
    }
}

// The per-batch working data; discarded with the batch.
class Batch {
public:
    // Both arguments are kept as references, so they must outlive the batch.
    Batch(SqlConnection &transaction, const ReleasedSyncEntities &released)
        : _transaction(transaction), _released(released)
    {
    }

    // Gives one result for each input row, in input order. The two add steps set columns on the
    // loaded rows before collectRelationIds reads relations from them, and loadSyncIds needs the
    // complete id sets.
    std::vector<MaterializedOutboxRow> run(const std::vector<SqlRow> &rows, OutboxPayloadMaterializer::PayloadWrite write,
                                           OutboxPayloadMaterializer::PayloadCheck check)
    {
        _write = write;
        _check = check;
        collectKeys(rows);
        loadRows();
        addNoteContent();
        addRoutinePlatforms();
        collectRelationIds();
        loadSyncIds();
        std::vector<MaterializedOutboxRow> result;
        result.reserve(rows.size());
        for (const SqlRow &row : rows)
            result.push_back(encode(row));
        // Writing waits until the last row is encoded, so a database error during the earlier
        // steps leaves the stored payloads untouched.
        if (write == OutboxPayloadMaterializer::PayloadWrite::stored)
            storePayloads();
        return result;
    }

private:
    // The separator keeps pairs apart that would otherwise join to the same text, such as "ab"
    // with "c" and "a" with "bc".
    static QString entityId(const QString &type, const QString &key) { return type + u'\n' + key; }

    // A later refusal of the same record replaces the earlier one, so a note with two bad blocks
    // reports the second.
    void refuse(const QString &type, const QString &key, std::exception_ptr refusal)
    {
        _refusals.insert(entityId(type, key), std::move(refusal));
    }
    // Runs one row's step; an error of the row's own data refuses that row alone.
    template <class Step>
    void guarded(const QString &type, const QString &key, Step &&step)
    {
        // SqliteError is caught ahead of OrvelError and passed on, because a failing database
        // concerns the whole batch and must not be recorded as one record's bad data.
        try {
            step();
        } catch (const SqliteError &) {
            throw;
        } catch (const OrvelError &) {
            refuse(type, key, std::current_exception());
        }
    }

    void collectKeys(const std::vector<SqlRow> &rows)
    {
        for (const SqlRow &row : rows) {
            const auto type = textOf(row, u"entity_type"_s);
            const auto key = textOf(row, u"entity_key"_s);
            const auto operation = textOf(row, u"operation"_s);
            // A delete needs no local row. The check against the released types also decides which
            // names reach loadRows, where the type is put into the SQL text as a table name.
            if (!type || !key || !operation || *operation == u"delete" || !_released.contains(*type))
                continue;
            // This test has to precede the insert into _keys below, which makes the type known.
            // Two queued rows of one record add its key once, so the record is loaded once and
            // serves both.
            if (!_keys.contains(*type))
                _types << *type;
            // Looked up in a set: a list search would make a large batch quadratic.
            if (!_seenKeys[*type].contains(*key)) {
                _seenKeys[*type].insert(*key);
                _keys[*type] << *key;
            }
        }
    }

    void loadRows()
    {
        for (const QString &type : std::as_const(_types)) {
            QHash<QString, SqlRow> &loaded = _loaded[type];
            forEachTextChunk(_keys[type], [&](const QString &placeholders, const std::vector<SqlValue> &values) {
                for (SqlRow &row : _transaction.query(u"SELECT * FROM "_s + type + u" WHERE sync_id IN ("_s
                                                          + placeholders + u')',
                                                      values)) {
                    // A requested key that brings back no row stays absent from the hash;
                    // payloadValue and encode read that absence as a record that is gone.
                    if (const auto syncId = textOf(row, u"sync_id"_s))
                        loaded.insert(*syncId, std::move(row));
                }
            });
        }
    }

    void addNoteContent()
    {
        // The lookup creates an empty entry if the batch has no notes. The reference stays valid
        // because nothing is inserted into _loaded while it is in use.
        QHash<QString, SqlRow> &documents = _loaded[u"note_documents"_s];
        if (documents.isEmpty())
            return;
        QHash<QString, std::vector<NoteBlockRow>> blocks;
        forEachTextChunk(documents.keys(), [&](const QString &placeholders, const std::vector<SqlValue> &values) {
            // The blocks of a document are appended as they arrive, so this ordering alone puts
            // them in position order, with id deciding between equal positions.
            for (const SqlRow &block : _transaction.query(u"SELECT * FROM note_blocks WHERE document_id IN ("_s
                                                              + placeholders + u") ORDER BY document_id, position, id"_s,
                                                          values)) {
                const QString document = block.text(u"document_id"_s);
                // A block that cannot be read refuses its whole document, not the batch.
                guarded(u"note_documents"_s, document,
                        [&] { blocks[document].push_back(NoteBlockRow::fromColumns(block)); });
            }
        });
        for (auto document = documents.begin(); document != documents.end(); ++document) {
            // A document already refused for a bad block is still assembled here from the
            // remaining blocks. That partial content is not sent, since payloadValue throws the
            // refusal before it looks at the row.
            guarded(u"note_documents"_s, document.key(), [&] {
                const NoteDocument read = SqliteNotesStore::documentFromRows(document.value(), blocks[document.key()]);
                document.value().set(u"content"_s, writeJson(read.content.toJson()));
            });
        }
    }

    void addRoutinePlatforms()
    {
        QHash<QString, SqlRow> &routines = _loaded[u"routines"_s];
        QHash<qint64, Json> platforms;
        std::vector<qint64> ids;
        for (const SqlRow &routine : std::as_const(routines)) {
            if (routine.value(u"id"_s).isInteger())
                ids.push_back(routine.integer(u"id"_s));
        }
        forEachIdChunk(ids, [&](const QString &placeholders, const std::vector<SqlValue> &values) {
            // The fixed order makes the same set of links give the same list: a routine linked to
            // platforms 3 and 1 gets 1, 3 however the links were inserted. Otherwise encode could
            // see a changed payload where nothing had changed.
            for (const SqlRow &link : _transaction.query(u"SELECT routine_id, platform_id FROM routine_platforms "
                                                         u"WHERE routine_id IN ("_s
                                                             + placeholders + u") ORDER BY routine_id ASC, platform_id ASC"_s,
                                                         values)) {
                Json &list = platforms[link.integer(u"routine_id"_s)];
                if (list.is_null())
                    list = Json::array();
                list.push_back(link.integer(u"platform_id"_s));
            }
        });
        for (SqlRow &routine : routines) {
            const SqlValue &id = routine.value(u"id"_s);
            // A routine without links gets an empty list, so the platform_ids column is set on
            // each loaded routine.
            const Json list = id.isInteger() ? platforms.value(id.toInteger(), Json::array()) : Json::array();
            routine.set(u"platform_ids"_s, writeJson(list));
        }
    }

    void addId(const QString &table, qint64 id)
    {
        // Has to be tested before the insert below, which creates the table's entry; afterwards
        // the table would never be listed and loadSyncIds would skip it.
        if (!_relationIds.contains(table))
            _relationTables << table;
        // A set: a batch of rows that name many rows of one table would make a list search
        // quadratic.
        _relationIds[table].insert(id);
    }

    void collectListIds(const SqlValue &value, const QString &table)
    {
        if (!value.isText())
            throw StateError(table + u" ilişki listesi metin JSON olmalı."_s);
        const Json list = parseJson(value.toText());
        const auto positiveInteger = [](const Json &element) {
            return element.is_number_integer() && element.get<long long>() > 0;
        };
        // The whole list is checked before an id is added: 4, 0 is refused and adds nothing, while
        // an empty list passes and adds nothing.
        if (!list.is_array() || !std::ranges::all_of(list, positiveInteger))
            throw StateError(table + u" ilişki listesi pozitif tam sayılar içermeli."_s);
        for (const Json &element : list)
            addId(table, element.get<qint64>());
    }

    void collectAttributionIds(const SqlValue &value, const QString &table)
    {
        if (!value.isText())
            throw StateError(u"Platform atıfları metin JSON olmalı."_s);
        const Json list = parseJson(value.toText());
        if (!list.is_array())
            throw StateError(u"Platform atıfları JSON dizisi olmalı."_s);
        for (const Json &element : list) {
            // find is called on objects only; another kind of element gets end() and is refused by
            // the test below. Ids added from earlier elements stay in the set, which costs no more
            // than a needless lookup.
            const auto id = element.is_object() ? element.find("platformId") : element.end();
            if (!element.is_object() || id == element.end() || !id->is_number_integer())
                throw StateError(u"Platform atfında geçerli platformId bulunmalı."_s);
            addId(table, id->get<qint64>());
        }
    }

    void collectRowIds(const SqlRow &row, const std::vector<RelationColumn> &columns)
    {
        // Gathers the local ids one row refers to, by table. An error in one column leaves the
        // remaining columns unread, as the row is refused anyway.
        for (const RelationColumn &relation : columns) {
            const SqlValue &value = row.value(relation.column);
            switch (relation.kind) {
            case RelationColumnKind::single:
                // A value that is not an integer, such as the NULL of an unset relation, adds no
                // id and raises no error here.
                if (value.isInteger())
                    addId(relation.table, value.toInteger());
                break;
            case RelationColumnKind::list:
                collectListIds(value, relation.table);
                break;
            case RelationColumnKind::platformAttributions:
                collectAttributionIds(value, relation.table);
                break;
            case RelationColumnKind::creatorTimerTarget: {
                const SqlValue &targetType = row.value(u"target_type"_s);
                // The table behind this id depends on the row itself: target_type 'idea' takes the
                // table of the relation, 'task' takes creator_idea_tasks. Another type is refused
                // even if the id is NULL, since the type is checked first.
                const QString table = targetType == SqlValue(u"idea"_s)   ? relation.table
                                      : targetType == SqlValue(u"task"_s) ? u"creator_idea_tasks"_s
                                                                          : QString();
                if (table.isEmpty())
                    throw StateError(u"Creator kronometre hedef türü geçersiz: "_s
                                     + (targetType.isText() ? targetType.toText() : targetType.debugText()) + u'.');
                if (value.isInteger())
                    addId(table, value.toInteger());
                break;
            }
            }
        }
    }

    void collectRelationIds()
    {
        for (const QString &type : std::as_const(_types)) {
            const std::vector<RelationColumn> &columns = relationColumnsOf(type);
            if (columns.empty())
                continue;
            // Each row is guarded separately, so one malformed relation list refuses its own
            // record and the others of the type go on.
            for (auto row = _loaded[type].cbegin(); row != _loaded[type].cend(); ++row)
                guarded(type, row.key(), [&] { collectRowIds(row.value(), columns); });
        }
    }

    void loadSyncIds()
    {
        for (const QString &table : std::as_const(_relationTables)) {
            QHash<qint64, QString> &syncIds = _syncIds[table];
            // In id order, so a batch asks the same query text whatever order its rows named them.
            std::vector<qint64> ids(_relationIds[table].begin(), _relationIds[table].end());
            std::ranges::sort(ids);
            forEachIdChunk(ids, [&](const QString &placeholders, const std::vector<SqlValue> &values) {
                for (const SqlRow &row : _transaction.query(
                         u"SELECT id, sync_id FROM "_s + table + u" WHERE id IN ("_s + placeholders + u')', values)) {
                    const auto syncId = textOf(row, u"sync_id"_s);
                    // A related row with a missing or blank sync_id is left out, so the resolver
                    // answers nullopt for it, the same as for a row that does not exist.
                    if (row.value(u"id"_s).isInteger() && syncId && !syncId->trimmed().isEmpty())
                        syncIds.insert(row.integer(u"id"_s), *syncId);
                }
            });
        }
    }

    // Throws where no payload can be built; encode turns the exception into a refusal. A delete
    // returns null before the local tables matter, so it succeeds whether or not the record still
    // exists.
    Json payloadValue(const QString &type, const QString &key, const QString &operation)
    {
        if (operation == u"delete")
            return nullptr;
        // Comes before the use of the loaded row, which may be incomplete after a failed step.
        if (const auto refusal = _refusals.constFind(entityId(type, key)); refusal != _refusals.constEnd())
            std::rethrow_exception(*refusal);
        const auto loaded = _loaded[type].constFind(key);
        if (loaded == _loaded[type].constEnd())
            throw StateError(type + u'/' + key + u" için upsert satırı bulunamadı."_s);
        // Answers from the ids loaded beforehand and makes no query, so encoding many rows does
        // not cost a lookup in the database per relation. An id that was not collected resolves to
        // nullopt.
        CallbackLocalSyncIdResolver resolver([this](const QString &table, qint64 id) -> std::optional<QString> {
            const auto ofTable = _syncIds.constFind(table);
            if (ofTable == _syncIds.constEnd())
                return std::nullopt;
            const auto found = ofTable->constFind(id);
            return found == ofTable->constEnd() ? std::nullopt : std::optional<QString>(*found);
        });
        const CanonicalPayloadCodec codec(resolver);
        return _check == OutboxPayloadMaterializer::PayloadCheck::encoderAndDecoder ? codec.encodeReadable(type, *loaded)
                                                                                   : codec.encode(type, *loaded);
    }

    MaterializedOutboxRow encode(const SqlRow &row)
    {
        const auto type = textOf(row, u"entity_type"_s);
        const auto key = textOf(row, u"entity_key"_s);
        const auto operation = textOf(row, u"operation"_s);
        // A row that cannot be identified, or an upsert of an unreleased type, goes back as it
        // came, with neither a refusal nor a value. A delete passes this test even for an
        // unreleased type.
        if (!type || !key || !operation || (*operation != u"delete" && !_released.contains(*type)))
            return {row, {}, {}};
        Json value;
        try {
            value = payloadValue(*type, *key, *operation);
        } catch (const SqliteError &) {
            throw;
        } catch (const OrvelError &) {
            // Tells a record that is no longer in its table from one whose data was refused: both
            // carry an exception, but only the first has no loaded row. captureConflictPayload
            // relies on the difference.
            const bool rowGone = !_loaded[*type].contains(*key);
            return {row, std::current_exception(), refusalMessage(std::current_exception()), rowGone};
        }
        // Returns before the value is turned into text, so the row keeps the payload_json it came
        // with and nothing is queued for storing.
        if (_write == OutboxPayloadMaterializer::PayloadWrite::valueOnly)
            return {row, {}, {}, false, std::move(value)};
        const QString payload = writeJson(value);
        const SqlValue &id = row.value(u"id"_s);
        // Only a payload that differs from the stored one is queued, so a batch whose records have
        // not changed writes nothing. A stored NULL differs from the text and is replaced.
        if (_write == OutboxPayloadMaterializer::PayloadWrite::stored && id.isInteger()
            && row.value(u"payload_json"_s) != SqlValue(payload))
            _changedPayloads.push_back({id.toInteger(), payload});
        SqlRow materialized = row;
        materialized.set(u"payload_json"_s, payload);
        // Set on the returned copy alone; storePayloads writes payload_json and not this mark.
        materialized.set(u"payload_is_canonical"_s, 1);
        return {std::move(materialized), {}, {}, false, std::move(value)};
    }

    // The payloads that changed, written with one statement a slice.
    void storePayloads()
    {
        // Each row binds two values, id then payload, so three changed rows bind six. SQLite names
        // the columns of a VALUES list column1 and column2, and the statement matches on them in
        // that order.
        forEachRowSlice(_changedPayloads.size(), 2, [&](const QString &tuples, std::size_t first, std::size_t count) {
            std::vector<SqlValue> values;
            for (std::size_t i = first; i < first + count; ++i)
                values.insert(values.end(), {_changedPayloads[i].first, _changedPayloads[i].second});
            _transaction.execute(u"UPDATE sync_outbox SET payload_json = built.column2 FROM (VALUES "_s + tuples
                                     + u") AS built WHERE sync_outbox.id = built.column1"_s,
                                 values);
        });
    }

    SqlConnection &_transaction;
    const ReleasedSyncEntities &_released;
    OutboxPayloadMaterializer::PayloadWrite _write = OutboxPayloadMaterializer::PayloadWrite::stored;
    OutboxPayloadMaterializer::PayloadCheck _check = OutboxPayloadMaterializer::PayloadCheck::encoder;
    // Outbox row id and its new payload text, filled by encode and written by storePayloads.
    std::vector<std::pair<qint64, QString>> _changedPayloads;
    QStringList _types; // first-seen order
    QHash<QString, QStringList> _keys; // first-seen order
    QHash<QString, QSet<QString>> _seenKeys;
    // By type, then sync_id. The add steps extend these rows in place before they are encoded.
    QHash<QString, QHash<QString, SqlRow>> _loaded;
    QStringList _relationTables;
    QHash<QString, QSet<qint64>> _relationIds;
    // By table, then local id: a relation is resolved without building a text key for it.
    QHash<QString, QHash<qint64, QString>> _syncIds;
    // Keyed by entityId, so all queued upserts of one record share its refusal.
    QHash<QString, std::exception_ptr> _refusals;
};

} // namespace

// A new Batch for each call means no row or sync id is carried over from an earlier state of the
// database. Nothing is committed here; that stays with the caller.
std::vector<MaterializedOutboxRow> OutboxPayloadMaterializer::materialize(SqlConnection &transaction,
                                                                          const std::vector<SqlRow> &rows,
                                                                          PayloadWrite write, PayloadCheck check) const
{
    return Batch(transaction, _released).run(rows, write, check);
}

QString OutboxPayloadMaterializer::captureConflictPayload(SqlConnection &transaction, const SqlRow &row) const
{
    const MaterializedOutboxRow materialized = materialize(transaction, {row}).front();
    // Has to come before the refusal test, because a missing row carries a refusal too. It yields
    // the JSON text null, the value a delete has, whereas refused data is thrown to the caller.
    if (materialized.localRowGone)
        return u"null"_s;
    if (materialized.refusal)
        std::rethrow_exception(materialized.refusal);
    return materialized.row.text(u"payload_json"_s);
}

} // namespace orvel
