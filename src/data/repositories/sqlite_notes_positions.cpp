/*
 * Stores and reads back where the user was in a note, as JSON under one app_settings key per
 * account and note. The same strict shape check runs on the way in and on the way out: a bad
 * position from a caller is an error, while a bad stored one reads as no position. The value
 * carries the note's creation time, which ties it to that very note and not just to its id.
 * _positionDocumentMatches guards both directions and also serves the link code.
 */
#include "data/repositories/sqlite_notes_store.h"

#include "core/errors/errors.h"
#include "domain/document/document_json.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Limit for the stored text in UTF-8 bytes, applied when writing and again when reading.
constexpr std::size_t kPositionValueBytes = 1048576;

bool isPositionWhiteSpace(char16_t unit)
{
    switch (unit) {
    case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x20: case 0xa0: case 0x1680: case 0x2028:
    case 0x2029: case 0x202f: case 0x205f: case 0x3000: case 0xfeff:
        return true;
    default:
        return unit >= 0x2000 && unit <= 0x200a;
    }
}

// A column or block id of a position: 1 to 256 code units, no white space, no control character.
bool isPositionId(const Json &value)
{
    if (!value.is_string())
        return false;
    // The length counts UTF-16 units, so a character outside the basic plane counts as two of the
    // 256.
    const QString id = jsonQString(value);
    if (id.isEmpty() || id.size() > 256)
        return false;
    for (const QChar unit : id) {
        const char16_t code = unit.unicode();
        if (code <= 0x1f || (code >= 0x7f && code <= 0x9f) || isPositionWhiteSpace(code))
            return false;
    }
    return true;
}

// An integer as written: 1.0 is a real, not the integer 1.
bool isJsonInteger(const Json &value)
{
    return value.is_number_integer();
}

// An equal key count together with every key present leaves no room for extra keys, as long as the
// listed keys are distinct. Callers run this before indexing, because operator[] on a const Json
// needs the key to exist.
bool hasExactly(const Json &value, std::initializer_list<const char *> keys)
{
    if (!value.is_object() || value.size() != keys.size())
        return false;
    for (const char *key : keys)
        if (!value.contains(key))
            return false;
    return true;
}

bool isPositionAnchor(const Json &anchor)
{
    if (anchor.is_null())
        return true;
    // The unsigned test comes first because a number above the qint64 range would turn negative in
    // get<qint64> and be refused. A negative offset fails both tests.
    return hasExactly(anchor, {"block_id", "created_at_us", "offset"}) && isPositionId(anchor["block_id"])
           && isJsonInteger(anchor["created_at_us"]) && isJsonInteger(anchor["offset"])
           && (anchor["offset"].is_number_unsigned() || anchor["offset"].get<qint64>() >= 0);
}

bool isColumnPosition(const Json &column)
{
    if (!hasExactly(column, {"top", "base", "extent", "intra_row_fraction", "affinity"}))
        return false;
    const Json &fraction = column["intra_row_fraction"];
    // The order matters: get<double> is reached only for a number. The integers 0 and 1 are
    // accepted as well as reals, and both ends of the range count.
    const bool fractionValid = fraction.is_number() && std::isfinite(fraction.get<double>())
                               && fraction.get<double>() >= 0 && fraction.get<double>() <= 1;
    return isPositionAnchor(column["top"]) && isPositionAnchor(column["base"]) && isPositionAnchor(column["extent"])
           && fractionValid
           && (column["affinity"] == Json("upstream") || column["affinity"] == Json("downstream"));
}

// Json(1) also equals 1.0, so the version needs the separate integer test. An empty columns object
// passes, and active_column is checked only for its form, not looked up among the columns.
bool isNotesPosition(const Json &position)
{
    if (!hasExactly(position, {"version", "active_column", "columns"}) || !isJsonInteger(position["version"])
        || position["version"] != Json(1) || !isPositionId(position["active_column"])
        || !position["columns"].is_object())
        return false;
    for (const auto &[id, column] : position["columns"].items())
        if (!isPositionId(Json(id)) || !isColumnPosition(column))
            return false;
    return true;
}

} // namespace

// The shape and the size are checked before the database is touched. A position stored earlier for
// the same account and note is replaced.
void SqliteNotesStore::writeViewPosition(const NotesStoreSession &binding, const NoteSummary &note,
                                         const Json &position)
{
    if (!isNotesPosition(position))
        throw ArgumentError(u"Geçersiz not görünüm konumu."_s);
    Json value = Json::object();
    value["document_created_at_us"] = note.createdAt().microsecondsSinceEpoch();
    value["position"] = position;
    const std::string text = writeJsonUtf8(value);
    if (text.size() > kPositionValueBytes)
        throw ArgumentError(u"Not görünüm konumu çok büyük."_s);
    _write(binding, [&](SqlConnection &db) {
        if (!_positionDocumentMatches(db, note))
            throw StateError(u"Not görünüm konumu artık bu belgeye ait değil."_s);
        db.execute(u"INSERT OR REPLACE INTO app_settings (key, value) VALUES (?, ?)"_s,
                   {_notePositionKey(binding, note.id()), QString::fromStdString(text)});
    });
}

// Gives no position when the note does not match, nothing is stored, or the stored value is not
// text, too large, malformed or made for another creation time.
std::optional<Json> SqliteNotesStore::readViewPosition(const NotesStoreSession &binding, const NoteSummary &note)
{
    return _read(binding, [&](SqlConnection &db) -> std::optional<Json> {
        if (!_positionDocumentMatches(db, note))
            return std::nullopt;
        const std::vector<SqlRow> rows = db.query(u"SELECT value FROM app_settings WHERE key = ? LIMIT 1"_s,
                                                  {_notePositionKey(binding, note.id())});
        if (rows.empty() || !rows.front().value(u"value"_s).isText())
            return std::nullopt;
        const QString text = rows.front().text(u"value"_s);
        // UTF-8 never needs fewer bytes than the text has UTF-16 units, so the first test turns
        // away an oversized value without converting it.
        if (std::size_t(text.size()) > kPositionValueBytes || std::size_t(text.toUtf8().size()) > kPositionValueBytes)
            return std::nullopt;
        Json value;
        try {
            value = parseJson(text);
        } catch (const FormatError &) {
            return std::nullopt;
        }
        // The keys are checked first, since the tests after it index them.
        if (!hasExactly(value, {"document_created_at_us", "position"})
            || !isJsonInteger(value["document_created_at_us"])
            || value["document_created_at_us"] != Json(note.createdAt().microsecondsSinceEpoch())
            || !isNotesPosition(value["position"]))
            return std::nullopt;
        return value["position"];
    });
}

// True only for a note that exists, is not in the trash and was created at the same moment as the
// caller's copy. Title and revision may differ. The times are compared as instants, so two
// spellings of one moment agree.
bool SqliteNotesStore::_positionDocumentMatches(SqlConnection &transaction, const NoteSummary &note)
{
    const std::vector<SqlRow> rows = transaction.query(
        u"SELECT created_at, trashed_at FROM note_documents WHERE id = ? LIMIT 1"_s, {note.id()});
    if (rows.empty() || !rows.front().value(u"trashed_at"_s).isNull())
        return false;
    const SqlValue &createdAt = rows.front().value(u"created_at"_s);
    if (!createdAt.isText())
        return false;
    const std::optional<Instant> created = Instant::tryParse(createdAt.toText());
    return created && created->isAtSameMomentAs(note.createdAt());
}

// Hashes the account and note id as a JSON array, which keeps the two parts apart and keeps a
// missing account, written null, distinct from an account named "null", written in quotes. A
// change to this form would leave the stored positions unreachable.
QString SqliteNotesStore::_notePositionKey(const NotesStoreSession &binding, const QString &noteId)
{
    const Json parts = Json::array(
        {binding.accountId ? Json(jsonString(*binding.accountId)) : Json(nullptr), Json(jsonString(noteId))});
    return u"notes.editor.position.v1."_s + sha256Hex(QByteArray::fromStdString(writeJsonUtf8(parts)));
}

} // namespace orvel
