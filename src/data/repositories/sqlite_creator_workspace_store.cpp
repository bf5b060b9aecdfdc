/*
 * Keeps templates and column layouts as JSON documents and editor positions as settings, with the
 * form of the key choosing between them. A read hands out what the matching write needs back as
 * `expected`: a layout carries its stored text in "_wire", a position its idea in "_owner", and a
 * template library serves as its own base. A write checks `expected` against the database in the
 * same transaction that stores the value, and throws StateError when they disagree. Layout and
 * template writes end in `_upsert`, which validates the document and leaves an unchanged row
 * alone.
 */
#include "data/repositories/sqlite_creator_workspace_store.h"

#include "core/database/handle/app_database.h"
#include "core/database/schema/creator_definition_deletion_memory.h"
#include "core/errors/errors.h"
#include "core/utils/json_member_index.h"
#include "data/settings/app_settings.h"
#include "domain/document/document_json.h"
#include "domain/document/positions/editor_view_position.h"
#include "domain/models/creator/creator_utc_text.h"
#include "domain/models/creator/workspace/creator_workspace_document_rules.h"

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kTemplatesKey = u"templates"_s;
const QString kPositionKeyPrefix = u"editor-position:"_s;
// Followed by the idea's sync id, whereas the key callers pass carries the row id:
// "editor-position:12" is kept under this prefix plus the sync id of idea 12.
const QString kPositionSettingPrefix = u"creator.editor.position:"_s;
const QString kWorkspaceEntityType = u"creator_workspace_documents"_s;
// Everything after "layout:", whatever the first seven characters are.
constexpr qsizetype kLayoutKeyPrefixLength = 7;
// UTF-16 code units of a stored position that is read, UTF-8 bytes of one that is written.
constexpr qsizetype kMaxPositionLength = 65536;

// Whitespace around the number is accepted, so " 42 " gives 42; empty text, "4x" and values
// outside 64 bits give nullopt.
std::optional<qint64> decimalInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// "layout:42" gives 42. A key with no number after the prefix throws, unlike a position key, which
// then simply names no idea.
qint64 layoutIdeaId(const QString &key)
{
    const QString digits = key.mid(kLayoutKeyPrefixLength);
    const std::optional<qint64> id = decimalInteger(digits);
    if (!id)
        throw FormatError(u"Invalid radix-10 number: "_s + digits);
    return *id;
}

// Gives nullopt once the idea's row is gone. Reads pass that on as "nothing there", while writes
// turn it into a StateError.
std::optional<QString> ideaSyncId(SqlConnection &db, qint64 ideaId)
{
    const auto rows = db.query(u"SELECT sync_id FROM creator_content_ideas WHERE id = ?"_s, {ideaId});
    return rows.empty() ? std::nullopt : std::optional<QString>(rows.front().text(u"sync_id"_s));
}

// The idea a position key names, when it names an idea that exists.
std::optional<QString> positionOwner(SqlConnection &db, const QString &key)
{
    const std::optional<qint64> ideaId = decimalInteger(key.mid(kPositionKeyPrefix.size()));
    if (!ideaId || *ideaId < 1)
        return std::nullopt;
    return ideaSyncId(db, *ideaId);
}

// Rejects arrays and scalars that parse well, so that callers can look up and set members on the
// result.
Json storedDocument(const QString &text)
{
    Json document = parseJson(text);
    if (!document.is_object())
        throw TypeError(u"A stored creator workspace document is not a JSON object."_s);
    return document;
}

std::optional<QString> storedDocumentText(SqlConnection &db, const QString &syncId)
{
    const auto rows =
        db.query(u"SELECT document_json FROM creator_workspace_documents WHERE sync_id = ?"_s, {syncId});
    return rows.empty() ? std::nullopt : std::optional<QString>(rows.front().text(u"document_json"_s));
}

// The kind is known only from inside the JSON, so every row is parsed, layouts too, and one
// unreadable document of either kind fails the whole read. Having no templates gives a library
// with an empty list, not a missing one.
Json readTemplates(SqlConnection &db)
{
    Json templates = Json::array();
    for (const SqlRow &row : db.query(u"SELECT document_json FROM creator_workspace_documents ORDER BY sync_id"_s)) {
        const Json document = storedDocument(row.text(u"document_json"_s));
        if (jsonEntry(document, "kind") == "template")
            templates.push_back(jsonEntry(document, "template"));
    }
    Json library = Json::object();
    library["version"] = 1;
    library["templates"] = std::move(templates);
    return library;
}

// Both ids are held as std::string because they serve as JSON member names in the assignments.
struct IdeaBlock {
    std::string rowId; // decimal text
    std::string syncId;
};

// The idea's blocks in the order the table gives them.
std::vector<IdeaBlock> ideaBlocks(SqlConnection &db, qint64 ideaId)
{
    std::vector<IdeaBlock> blocks;
    for (const SqlRow &row : db.query(u"SELECT id, sync_id FROM creator_idea_tasks WHERE idea_id = ?"_s, {ideaId}))
        blocks.push_back({std::to_string(row.integer(u"id"_s)), jsonString(row.text(u"sync_id"_s))});
    return blocks;
}

// The entries of `assignments` whose block the idea has, keyed the other way: a layout is
// stored by block sync id and handed to the editor by block row id.
enum class AssignmentKeys { toRowIds, toSyncIds };

// With blocks (5, "a") and (6, "b"), the assignments {"b": 1, "x": 0} become {"6": 1} under
// toRowIds: "x" names no block of the idea and block 5 has no entry, so neither appears. The
// result follows the order of the blocks, not that of the input.
Json remappedAssignments(const std::vector<IdeaBlock> &blocks, const Json &assignments, AssignmentKeys keys)
{
    Json remapped = Json::object();
    // Anything but an object counts as having no assignments, both when reading and when writing.
    if (!assignments.is_object())
        return remapped;
    const JsonMemberIndex columns(assignments);
    // Row ids and sync ids are unique, so each key is appended without the map's linear search.
    Json::object_t &entries = remapped.get_ref<Json::object_t &>();
    for (const IdeaBlock &block : blocks) {
        const bool toRowIds = keys == AssignmentKeys::toRowIds;
        if (const Json *column = columns.find(toRowIds ? block.syncId : block.rowId))
            entries.emplace_back(toRowIds ? block.rowId : block.syncId, *column);
    }
    return remapped;
}

// The stored layout with its assignments keyed by the idea's current block ids, and the stored
// text under "_wire" for the next write to compare against.
std::optional<Json> readLayout(SqlConnection &db, qint64 ideaId)
{
    const std::optional<QString> syncId = ideaSyncId(db, ideaId);
    if (!syncId)
        return std::nullopt;
    const std::optional<QString> text = storedDocumentText(db, creatorLayoutSyncId(*syncId));
    if (!text)
        return std::nullopt;
    Json layout = storedDocument(*text);
    layout["assignments"] =
        remappedAssignments(ideaBlocks(db, ideaId), jsonEntry(layout, "assignments"), AssignmentKeys::toRowIds);
    // Taken from the text as stored, because the remapping above has already changed the keys and
    // dropped blocks that no longer exist. Comparing the remapped layout instead would report a
    // conflict where nobody wrote.
    layout["_wire"] = jsonString(*text);
    return layout;
}

// The layout `value` describes as it is stored: blocks named by sync id, blocks of other ideas
// dropped; count and weights are left for the document rules to judge.
Json layoutDocument(SqlConnection &db, qint64 ideaId, const Json &value)
{
    const std::optional<QString> syncId = ideaSyncId(db, ideaId);
    // Without the sync id there is no key to store the layout under, so a vanished idea is an
    // error here and not an empty result as in `readLayout`.
    if (!syncId)
        throw StateError(u"İçerik artık yok."_s);
    // Built from named members instead of copying `value`, which keeps the "_wire" added by a read
    // out of the stored document.
    Json document = Json::object();
    document["kind"] = "layout";
    document["idea_sync_id"] = jsonString(*syncId);
    document["count"] = jsonEntry(value, "count");
    document["weights"] = jsonEntry(value, "weights");
    document["assignments"] =
        remappedAssignments(ideaBlocks(db, ideaId), jsonEntry(value, "assignments"), AssignmentKeys::toSyncIds);
    return document;
}

// The stored position text of an idea; anything but text counts as none.
std::optional<QString> storedPositionText(SqlConnection &db, const QString &owner)
{
    const auto rows = db.query(u"SELECT value FROM app_settings WHERE key = ?"_s, {kPositionSettingPrefix + owner});
    if (rows.empty() || !rows.front().value(u"value"_s).isText())
        return std::nullopt;
    return rows.front().value(u"value"_s).toText();
}

// An existing idea gives a result even when it has no usable position: "position" is then null but
// "_owner" is set, and `_writePosition` demands that owner back. Only a key that names no existing
// idea gives nullopt.
std::optional<Json> readPosition(SqlConnection &db, const QString &key)
{
    const std::optional<QString> owner = positionOwner(db, key);
    if (!owner)
        return std::nullopt;
    Json position;
    const std::optional<QString> stored = storedPositionText(db, *owner);
    // Longer text is not even parsed and reads as no position, as does JSON that `fromJson` turns
    // down.
    if (stored && stored->size() <= kMaxPositionLength) {
        try {
            if (const auto decoded = EditorWorkspacePosition::fromJson(parseJson(*stored)))
                position = decoded->toJson();
        } catch (const FormatError &) {
            // A damaged cache reads as no position.
        }
    }
    Json result = Json::object();
    result["_owner"] = jsonString(*owner);
    result["position"] = std::move(position);
    return result;
}

// Templates by id, in the order their ids first appear; a later entry replaces an earlier one.
class TemplatesById {
public:
    explicit TemplatesById(const Json &library)
    {
        const Json &templates = jsonEntry(library, "templates");
        if (templates.is_null())
            return;
        // Read as empty, a malformed list would delete the whole library.
        if (!templates.is_array())
            throw ArgumentError(u"The template library's \"templates\" must be a list."_s, u"value"_s);
        // For entries with ids a, b, a the order is a, b, and a holds the third entry.
        for (const Json &entry : templates) {
            const QString id = creatorWorkspaceTemplateId(entry);
            if (!_entries.contains(id))
                _ids.push_back(id);
            _entries[id] = entry;
        }
    }

    const std::vector<QString> &ids() const { return _ids; }
    bool contains(const QString &id) const { return _entries.contains(id); }
    // A missing template is given as null, which lets `_writeTemplates` compare "not there" like
    // any other value.
    Json entry(const QString &id) const { return contains(id) ? _entries.at(id) : Json(); }

private:
    std::vector<QString> _ids;
    std::map<QString, Json> _entries;
};

// Stands in as the base when the caller expected nothing, which makes each template it sends count
// as new.
Json emptyLibrary()
{
    Json library = Json::object();
    library["version"] = 1;
    library["templates"] = Json::array();
    return library;
}

// Gives null both for no layout and for a layout without a text "_wire", so an `expected` of
// either sort matches only when no layout can be read from the database.
Json decodedWire(const std::optional<Json> &layout)
{
    if (!layout)
        return nullptr;
    const Json &wire = jsonEntry(*layout, "_wire");
    return wire.is_string() ? parseJson(jsonQString(wire)) : Json();
}

// A missing record, or one whose "_owner" is not text, never matches.
bool ownerMatches(const std::optional<Json> &record, const QString &owner)
{
    if (!record)
        return false;
    const Json &named = jsonEntry(*record, "_owner");
    return named.is_string() && jsonQString(named) == owner;
}

} // namespace

// Only a reference to the database is kept, so it must outlive the store.
SqliteCreatorWorkspaceStore::SqliteCreatorWorkspaceStore(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

std::optional<Json> SqliteCreatorWorkspaceStore::read(const QString &key)
{
    return _database.read([&](SqlConnection &db) -> std::optional<Json> {
        if (key == kTemplatesKey)
            return readTemplates(db);
        if (key.startsWith(kPositionKeyPrefix))
            return readPosition(db, key);
        // Any key that is neither of the two above is taken for a layout key, and throws if no
        // number can be read from it.
        return readLayout(db, layoutIdeaId(key));
    });
}

void SqliteCreatorWorkspaceStore::write(const QString &key, const Json &value, const std::optional<Json> &expected)
{
    _database.exclusive([&](SqlConnection &db) {
        // The check against `expected` and the write share this transaction, so nothing can slip
        // in between them. An exception from any branch skips the commit below.
        SqlTransaction transaction(db);
        if (key == kTemplatesKey)
            _writeTemplates(db, value, expected);
        else if (key.startsWith(kPositionKeyPrefix))
            _writePosition(db, key, value, expected);
        else
            writeLayoutInTransaction(db, layoutIdeaId(key), value, expected);
        transaction.commit();
    });
}

// Builds the same document a write would and applies the same rules as `_upsert`, but stores
// nothing and does not look for a conflict with the stored layout.
void SqliteCreatorWorkspaceStore::validateLayout(qint64 ideaId, const Json &value)
{
    _database.read([&](SqlConnection &db) {
        const Json document = layoutDocument(db, ideaId, value);
        validateCreatorWorkspaceDocument(creatorLayoutSyncId(jsonQString(document["idea_sync_id"])), document);
    });
}

std::optional<Json> SqliteCreatorWorkspaceStore::readLayoutInTransaction(SqlConnection &transaction, qint64 ideaId)
{
    return readLayout(transaction, ideaId);
}

void SqliteCreatorWorkspaceStore::writeLayoutInTransaction(SqlConnection &transaction, qint64 ideaId,
                                                           const Json &value, const std::optional<Json> &expected)
{
    // Compares parsed documents, not their text. Null on both sides is the first write of a
    // layout; it is also what a deleted idea gives, which `layoutDocument` then refuses.
    if (!creatorWorkspaceJsonEqual(decodedWire(readLayout(transaction, ideaId)), decodedWire(expected)))
        throw StateError(u"Sütun düzeni başka cihazda değişti. Güncel düzeni yükleyin."_s);
    const Json document = layoutDocument(transaction, ideaId, value);
    _upsert(transaction, creatorLayoutSyncId(jsonQString(document["idea_sync_id"])), document);
}

// Merges per template between what the caller started from, what it wants and what is stored. With
// base {a: 1, b: 1}, next {a: 2, b: 1} and stored {a: 1, b: 9}, a is written and b is skipped, so
// the 9 stored meanwhile survives. Had the stored a been 3, the write would throw.
void SqliteCreatorWorkspaceStore::_writeTemplates(SqlConnection &db, const Json &value,
                                                  const std::optional<Json> &expected)
{
    const TemplatesById base(expected.value_or(emptyLibrary()));
    const TemplatesById next(value);
    const TemplatesById stored(readTemplates(db));
    // Starts from the base because a deleted template appears only there; ids found only in `next`
    // are the additions.
    std::vector<QString> ids = base.ids();
    for (const QString &id : next.ids())
        if (!base.contains(id))
            ids.push_back(id);
    for (const QString &id : ids) {
        const Json wanted = next.entry(id);
        if (creatorWorkspaceJsonEqual(base.entry(id), wanted))
            continue;
        // For a new id the base entry is null, so a stored template with that id is a conflict. So
        // is a stored entry that already equals the wanted one but not the base.
        if (!creatorWorkspaceJsonEqual(stored.entry(id), base.entry(id)))
            throw StateError(u"Şablon başka cihazda değişti. Yeniden yükleyip deneyin."_s);
        const QString syncId = creatorTemplateSyncId(id);
        if (!next.contains(id)) {
            db.execute(u"DELETE FROM creator_workspace_documents WHERE sync_id = ?"_s, {syncId});
            // Recorded in the transaction that removes the row, so neither can be committed
            // without the other.
            CreatorDefinitionDeletionMemory::recordLocal(db, kWorkspaceEntityType, syncId);
            continue;
        }
        Json document = Json::object();
        document["kind"] = "template";
        document["template"] = wanted;
        _upsert(db, syncId, document);
    }
}

// Both `expected` and `value` must name the idea the key points to now, which stops a position
// from landing on another idea. The previous position is not compared, so the last write wins.
void SqliteCreatorWorkspaceStore::_writePosition(SqlConnection &db, const QString &key, const Json &value,
                                                 const std::optional<Json> &expected)
{
    const std::optional<QString> owner = positionOwner(db, key);
    if (!owner || !ownerMatches(expected, *owner) || !ownerMatches(value, *owner))
        throw StateError(u"Belgenin yerel konum kimliği değişti."_s);
    const std::optional<EditorWorkspacePosition> position = EditorWorkspacePosition::fromJson(jsonEntry(value, "position"));
    if (!position)
        throw FormatError(u"Geçersiz belge konumu."_s);
    const std::string text = writeJsonUtf8(position->toJson());
    // UTF-8 never takes fewer bytes than UTF-16 takes code units, so text that passes here also
    // passes the length check in `readPosition`.
    if (text.size() > std::size_t(kMaxPositionLength))
        throw FormatError(u"Belge konum önbelleği çok büyük."_s);
    const QString positionText = jsonText(text);
    // An unchanged position causes no write to the settings.
    if (storedPositionText(db, *owner) != positionText)
        writeAppSetting(db, kPositionSettingPrefix + *owner, positionText);
}

// Validation comes first, so a document that breaks the rules is refused even where the stored one
// is equal to it.
void SqliteCreatorWorkspaceStore::_upsert(SqlConnection &db, const QString &syncId, const Json &document)
{
    validateCreatorWorkspaceDocument(syncId, document);
    const QString text = writeJson(document);
    const std::optional<QString> stored = storedDocumentText(db, syncId);
    if (!stored) {
        db.insert(u"creator_workspace_documents"_s,
                  SqlRow{{u"sync_id"_s, syncId}, {u"document_json"_s, text}, {u"created_at"_s, creatorUtcText(_clock())}});
        return;
    }
    // Equal content leaves the whole row untouched, including `package_seed`, which the update
    // below resets to 0. `created_at` is set on insert and kept by updates.
    if (creatorWorkspaceJsonEqual(storedDocument(*stored), document))
        return;
    db.execute(u"UPDATE creator_workspace_documents SET document_json = ?, package_seed = 0 WHERE sync_id = ?"_s,
               {text, syncId});
}

} // namespace orvel
