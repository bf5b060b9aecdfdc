/*
 * Applies an incoming note link to note_links, or deletes one, inside the transaction the caller
 * hands in, and turns a stored row back into its wire. An apply first needs the note's and the
 * target's rows, then inserts the link or compares the stored one, read through fromRow, with the
 * incoming one. A stored link is never rewritten: a repeat changes nothing.
 */
#include "data/repositories/sqlite_note_links_sync.h"

#include "core/errors/errors.h"
#include "data/repositories/note_link_table.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvel {

void SqliteNoteLinksSyncAdapter::apply(SqlConnection &transaction, const NoteLinkWire &wire)
{
    // The link keeps the note's sync id in note_id, so a note whose id differs from its sync_id is
    // refused just like a missing one.
    const std::vector<SqlRow> notes = transaction.query(
        u"SELECT id, sync_id FROM note_documents WHERE sync_id = ? LIMIT 1"_s, {wire.noteSyncId()});
    if (notes.empty() || notes.front().value(u"id"_s) != SqlValue(wire.noteSyncId()))
        throw StateError(u"Not bağlantısının belgesi henüz bulunamadı."_s);
    const NoteLinkTarget &target = wire.target();
    const NoteLinkTable linked = noteLinkTable(target.kind());
    if (transaction.query(u"SELECT id FROM "_s + linked.table + u" WHERE sync_id = ? LIMIT 1"_s, {target.syncId()})
            .empty())
        throw StateError(u"Not bağlantısının hedefi henüz bulunamadı."_s);
    const std::vector<SqlRow> stored =
        transaction.query(u"SELECT * FROM note_links WHERE sync_id = ? LIMIT 1"_s, {wire.syncId()});
    if (stored.empty()) {
        const bool category = target.kind() == NoteLinkKind::category;
        // ?1 fills both id and sync_id, the equality fromRow demands. One target column is set: a
        // category link binds ?3 and leaves ?4 NULL.
        transaction.execute(u"INSERT INTO note_links (id, sync_id, note_id, category_sync_id, idea_sync_id) "
                            "VALUES (?1, ?1, ?2, ?3, ?4)"_s,
                            {wire.syncId(), wire.noteSyncId(), category ? SqlValue(target.syncId()) : SqlValue(),
                             category ? SqlValue() : SqlValue(target.syncId())});
        return;
    }
    const NoteLinkWire current = fromRow(stored.front());
    if (current.noteSyncId() != wire.noteSyncId() || !(current.target() == target))
        throw StateError(u"Not bağlantısı kimliği değiştirilemez."_s);
}

void SqliteNoteLinksSyncAdapter::deleteLink(SqlConnection &transaction, const QString &linkId)
{
    static const QRegularExpression form(u"^note-link:[0-9a-f]{64}$"_s);
    if (!form.match(linkId).hasMatch())
        throw FormatError(u"Geçersiz not bağlantısı kimliği."_s);
    transaction.execute(u"DELETE FROM note_links WHERE sync_id = ?"_s, {linkId});
}

NoteLinkWire SqliteNoteLinksSyncAdapter::fromRow(const SqlRow &row)
{
    const SqlValue &category = row.value(u"category_sync_id"_s);
    const SqlValue &idea = row.value(u"idea_sync_id"_s);
    // The two isNull results are equal when both targets are set or both are NULL, so a row passes
    // only with exactly one target.
    if (!row.value(u"id"_s).isText() || row.value(u"id"_s) != row.value(u"sync_id"_s) || category.isNull() == idea.isNull()
        || !row.value(u"note_id"_s).isText() || !(category.isNull() ? idea : category).isText())
        throw FormatError(u"Geçersiz not bağlantısı kaydı."_s);
    Json map = Json::object();
    map["payload_version"] = 1;
    map["sync_id"] = jsonString(row.text(u"sync_id"_s));
    map["note_sync_id"] = jsonString(row.text(u"note_id"_s));
    map["target_type"] = category.isNull() ? "creator_idea" : "category";
    map["target_sync_id"] = jsonString((category.isNull() ? idea : category).toText());
    return NoteLinkWire::fromJson(map);
}

} // namespace orvel
