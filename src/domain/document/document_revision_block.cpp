/*
 * Holds one block of a recovery snapshot and moves it to and from JSON, with the constructor as
 * the single place where the block's own rules are enforced. fromJson() checks the shape and the
 * spelling of the values and then hands them to that constructor, and withTable() goes through it
 * too, so no path yields an unchecked block. toJson() writes just the spellings that fromJson()
 * accepts, which keeps the text of a block canonical.
 */
#include "domain/document/document_revision_block.h"

#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "domain/document/document_identity.h"
#include "domain/document/document_json.h"

#include <algorithm>

namespace orvel {
namespace {

bool isIdentity(const QString &id) { return !id.isEmpty() && hasNoSpaceOrControl(id); }

const QString kPersistedPrefix = QStringLiteral("persisted:");
const QString kDraftPrefix = QStringLiteral("draft:");

} // namespace

FormatError documentRevisionError()
{
    return FormatError(QStringLiteral("Belge kurtarma kopyası geçersiz veya desteklenmiyor."));
}

DocumentRevisionBlock::DocumentRevisionBlock(QString key, std::optional<QString> syncId, int depth, QString text,
                                             DocumentRevisionBlockType type, bool completed, const Instant &createdAt,
                                             int priority, std::optional<Instant> plannedDate,
                                             DocumentTextFormat format, std::optional<DocumentTable> tableData)
    : _key(std::move(key)), _syncId(std::move(syncId)), _depth(depth), _text(std::move(text)), _type(type),
      _completed(completed), _createdAt(createdAt), _priority(priority), _plannedDate(plannedDate),
      _format(std::move(format)), _tableData(std::move(tableData))
{
    // The key is tied to the sync id: with the id "a1" it must be exactly "persisted:a1". Without
    // an id it needs the draft prefix and at least one character after it.
    const bool keyMatches = _syncId ? _key == kPersistedPrefix + *_syncId
                                    : (_key.startsWith(kDraftPrefix) && _key.size() > kDraftPrefix.size());
    if (!isIdentity(_key) || !keyMatches || (_syncId && !isIdentity(*_syncId)) || _depth < 0 || _depth > kMaxDepth
        || _priority < 1 || _priority > 5)
        throw documentRevisionError();
    _format.validateForText(_text);
    if (_tableData) {
        if (_type != DocumentRevisionBlockType::paragraph || _completed)
            throw documentRevisionError();
        // Called only for its exception: a table over the storage budget throws here, and the
        // returned value is dropped.
        _tableData->toDatabaseValue();
    }
}

DocumentRevisionBlock DocumentRevisionBlock::withTable(std::optional<DocumentTable> tableData) const
{
    return DocumentRevisionBlock(_key, _syncId, _depth, _text, _type, _completed, _createdAt, _priority, _plannedDate,
                                 _format, std::move(tableData));
}

Json DocumentRevisionBlock::toJson() const
{
    Json map = Json::object();
    map["key"] = jsonString(_key);
    map["sync_id"] = _syncId ? Json(jsonString(*_syncId)) : Json(nullptr);
    map["depth"] = _depth;
    map["text"] = jsonString(_text);
    map["type"] = jsonString(toCode(_type));
    map["completed"] = _completed;
    // Converted to UTC because fromJson() refuses a creation time in another zone.
    map["created_at"] = jsonString(_createdAt.toUtc().toIsoString());
    map["priority"] = _priority;
    map["planned_date"] = _plannedDate ? Json(jsonString(dateKey(*_plannedDate))) : Json(nullptr);
    map["format"] = _format.toNullableJson();
    // Without a table the key is left out and not written as null, since fromJson() takes its
    // presence to mean that there is a table to read.
    if (_tableData)
        map["table_data"] = _tableData->toJson();
    return map;
}

DocumentRevisionBlock DocumentRevisionBlock::fromJson(const Json &value, bool allowTable)
{
    // When tables are not allowed, a "table_data" key counts as unknown and fails the exact key
    // check below.
    const bool hasTable = allowTable && value.is_object() && value.contains("table_data");
    const bool shaped = hasTable
        ? jsonHasExactKeys(value, {"key", "sync_id", "depth", "text", "type", "completed", "created_at", "priority",
                                   "planned_date", "format", "table_data"})
        : jsonHasExactKeys(value, {"key", "sync_id", "depth", "text", "type", "completed", "created_at", "priority",
                                   "planned_date", "format"});
    // The shape test must stay first, as the short circuit keeps the lookups after it from
    // reaching for keys that are not there.
    if (!shaped || !value["key"].is_string() || !(value["sync_id"].is_null() || value["sync_id"].is_string())
        || !value["text"].is_string() || !value["completed"].is_boolean() || !value["created_at"].is_string()
        || !(value["planned_date"].is_null() || value["planned_date"].is_string()) || !value["type"].is_string())
        throw documentRevisionError();
    const std::optional<qint64> depth = jsonInteger(value["depth"]);
    const std::optional<qint64> priority = jsonInteger(value["priority"]);
    const std::optional<DocumentRevisionBlockType> type =
        fromCode<DocumentRevisionBlockType>(jsonQString(value["type"]));
    if (!depth || !priority || !type)
        throw documentRevisionError();

    const QString createdAtText = jsonQString(value["created_at"]);
    const std::optional<Instant> createdAt = Instant::tryParse(createdAtText);
    // The text must survive a round trip. A time that parses but would be written differently is
    // refused, so that equal moments have one spelling.
    if (!createdAt || !createdAt->isUtc() || createdAt->toIsoString() != createdAtText)
        throw documentRevisionError();
    std::optional<Instant> plannedDate;
    if (value["planned_date"].is_string()) {
        const QString plannedText = jsonQString(value["planned_date"]);
        plannedDate = Instant::tryParse(plannedText);
        // The same round trip for the date: only the text that dateKey() gives back for the parsed
        // value is accepted.
        if (!plannedDate || dateKey(*plannedDate) != plannedText)
            throw documentRevisionError();
    }

    const QString text = jsonQString(value["text"]);
    DocumentTextFormat format = DocumentTextFormat::fromJson(value["format"], text, true);
    std::optional<DocumentTable> table;
    if (hasTable)
        table = DocumentTable::fromJson(value["table_data"]);
    // Out-of-range numbers are handed on clamped so that the constructor refuses them.
    const auto clamp = [](qint64 number) { return static_cast<int>(std::clamp<qint64>(number, -1, kMaxDepth + 1)); };
    // A plain cast to int could wrap 4294967299 to 3, a valid priority. Clamping makes it 100001,
    // which the constructor refuses both as depth and as priority, while values within the limits
    // pass unchanged.
    return DocumentRevisionBlock(jsonQString(value["key"]),
                                 value["sync_id"].is_null() ? std::nullopt
                                                            : std::optional<QString>(jsonQString(value["sync_id"])),
                                 clamp(*depth), text, *type,
                                 value["completed"].get<bool>(), *createdAt, clamp(*priority), plannedDate,
                                 std::move(format), std::move(table));
}

} // namespace orvel
