/*
 * Turns the columns of one local SQLite row into checked values for a sync payload, throwing
 * CanonicalPayloadCodecException at the first rule a column breaks. The constructor compares the
 * row's columns with the allowed and optional names before a field is read. Most field methods
 * fetch their column through required(), so a column that is absent is refused even where null is
 * accepted; the optional ones test has() first. Relation methods replace local ids with sync ids
 * from the resolver, so that local ids do not enter the payload. The row and the resolver are held
 * by reference and must outlive the reader.
 */
#include "sync/codec/payload_row_reader.h"

#include "core/utils/text.h"
#include "sync/codec/canonical_payload_exception.h"
#include "sync/codec/local_sync_id_resolver.h"
#include "sync/codec/payload_calendar.h"
#include "sync/codec/payload_json.h"

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

// The refusal messages below write these three limits out as fixed text, so changing a limit means
// changing its messages too.
constexpr qsizetype kMaxSyncIdLength = 256;
constexpr std::size_t kMaxRelationListLength = 1000;
constexpr std::size_t kMaxJsonObjectBytes = 100000;

bool isListed(const std::vector<QString> &keys, const QString &key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// An empty optional counts as unusable, which lets a failed lookup and a bad text share one test.
// Length is taken from the untrimmed text, so outer spaces count towards the 256.
bool isUsableSyncId(const std::optional<QString> &syncId)
{
    return syncId && !trimUnicode(*syncId).isEmpty() && syncId->size() <= kMaxSyncIdLength;
}

} // namespace

PayloadRowReader::PayloadRowReader(QString entityType, const SqlRow &row, LocalSyncIdResolver &resolver,
                                   const std::vector<QString> &allowed, const std::vector<QString> &optional,
                                   RowIdColumn idColumn)
    : _entityType(std::move(entityType)), _row(row), _resolver(resolver)
{
    std::vector<QString> unknown;
    for (const auto &[column, value] : row.entries()) {
        if (!isListed(allowed, column))
            unknown.push_back(column);
    }
    if (!unknown.empty())
        fail(_entityType + QStringLiteral(" satırında allowlist dışı alan var: ") + joinedKeys(unknown) + u'.');
    // A row's columns are distinct: when all are allowed and they are no fewer than the allowed
    // names, every allowed name is among them, so only a shorter row is searched for the missing.
    if (row.size() < allowed.size()) {
        // A shorter row can still be complete: with 5 allowed names, "id" optional, and a row of
        // the other 4, this list stays empty.
        std::vector<QString> missing;
        for (const QString &key : allowed) {
            if (!isListed(optional, key) && !row.contains(key))
                missing.push_back(key);
        }
        if (!missing.empty())
            fail(_entityType + QStringLiteral(" satırında zorunlu alan eksik: ") + joinedKeys(missing) + u'.');
    }
    const QString id = QStringLiteral("id");
    // Called for its refusal alone; the number is dropped. A null id is let through, and with
    // syncIdText the check is skipped because a text id would fail it.
    if (idColumn == RowIdColumn::localId && row.contains(id) && !row.value(id).isNull())
        localId(id);
}

QString PayloadRowReader::label(const QString &key) const
{
    return _entityType + u'.' + key;
}

void PayloadRowReader::fail(const QString &message) const
{
    // Must not return: callers dereference optionals right after a failed check, and _parsedText
    // ends on this call without a return value.
    throw CanonicalPayloadCodecException(message);
}

const SqlValue &PayloadRowReader::required(const QString &key) const
{
    // Keeps an absent column apart from one holding SQL null: absence is refused here, while null
    // is passed on for the caller to judge.
    if (!_row.contains(key))
        fail(label(key) + QStringLiteral(" alanı bulunamadı."));
    return _row.value(key);
}

QString PayloadRowReader::requiredString(const QString &key) const
{
    const SqlValue &value = required(key);
    if (!value.isText())
        fail(label(key) + QStringLiteral(" metin olmalı."));
    return value.toText();
}

QString PayloadRowReader::trimmedText(const QString &key, qsizetype maxLength, const QString &refusal) const
{
    // The limit applies after trimming, unlike the sync id checks: with maxLength 3, "  abc "
    // passes and gives "abc". The refusal is thrown as given, without the label in front.
    const QString text = trimUnicode(requiredString(key));
    if (text.isEmpty() || text.size() > maxLength)
        fail(refusal);
    return text;
}

std::optional<QString> PayloadRowReader::nullableString(const QString &key) const
{
    const SqlValue &value = required(key);
    // Only SQL null becomes nothing; an empty text is returned as an empty text.
    if (value.isNull())
        return std::nullopt;
    if (!value.isText())
        fail(label(key) + QStringLiteral(" metin veya null olmalı."));
    return value.toText();
}

qint64 PayloadRowReader::requiredInteger(const QString &key) const
{
    const SqlValue &value = required(key);
    if (!value.isInteger())
        fail(label(key) + QStringLiteral(" tam sayı olmalı."));
    return value.toInteger();
}

std::optional<qint64> PayloadRowReader::nullableInteger(const QString &key) const
{
    const SqlValue &value = required(key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isInteger())
        fail(label(key) + QStringLiteral(" tam sayı veya null olmalı."));
    return value.toInteger();
}

Json PayloadRowReader::requiredNumber(const QString &key) const
{
    const SqlValue &value = required(key);
    // Integers are kept apart from reals because the decoder does the same: a 1 sent as 1.0 would
    // no longer count as a payload integer. The cast selects a plain 64-bit signed type for Json,
    // whatever type qint64 is on the platform.
    if (value.isInteger())
        return Json(std::int64_t(value.toInteger()));
    // NaN and the infinities have no JSON form, so they are stopped before a value is built.
    if (!value.isReal() || !std::isfinite(value.toReal()))
        fail(label(key) + QStringLiteral(" sonlu bir sayı olmalı."));
    return Json(value.toReal());
}

bool PayloadRowReader::sqliteBoolean(const QString &key) const
{
    const SqlValue &value = required(key);
    // Other integers are refused instead of being read as true, so a 2 in the column throws.
    if (!value.isInteger() || (value.toInteger() != 0 && value.toInteger() != 1))
        fail(label(key) + QStringLiteral(" SQLite boolean değeri olarak yalnızca 0 veya 1 olabilir."));
    return value.toInteger() == 1;
}

// A record's times are written from the local clock, so a text without zone is this machine's
// wall time; only sync's own bookkeeping columns keep zone-less text as UTC.
Instant PayloadRowReader::timestamp(const QString &key) const
{
    const std::optional<Instant> instant = Instant::tryParse(requiredString(key));
    if (!instant)
        fail(label(key) + QStringLiteral(" geçerli bir ISO 8601 tarih-saat olmalı."));
    return *instant;
}

std::optional<Instant> PayloadRowReader::nullableTimestamp(const QString &key) const
{
    const SqlValue &value = required(key);
    if (value.isNull())
        return std::nullopt;
    // A non-text value is folded into the failed parse, so both give the one message that also
    // mentions null.
    const std::optional<Instant> instant = value.isText() ? Instant::tryParse(value.toText()) : std::nullopt;
    if (!instant)
        fail(label(key) + QStringLiteral(" geçerli bir ISO 8601 tarih-saat veya null olmalı."));
    return instant;
}

QString PayloadRowReader::calendarDate(const QString &key) const
{
    const SqlValue &value = required(key);
    // A value that is not text becomes an empty string, which fails the day test and gets the date
    // message instead of a separate one about its type.
    const QString trimmed = value.isText() ? trimUnicode(value.toText()) : QString();
    // Only the first ten characters are judged: "2024-05-01 10:30" gives "2024-05-01", and
    // whatever follows is dropped unread. The view points into `trimmed`, which has to stay alive
    // during the call.
    const std::optional<PayloadDay> day = readDayDigits(QStringView(trimmed).left(10));
    if (!day || !isRealDay(*day))
        fail(label(key) + QStringLiteral(" geçerli bir takvim tarihi olmalı."));
    return trimmed.left(10);
}

std::optional<QString> PayloadRowReader::nullableCalendarDate(const QString &key) const
{
    // Used just to tell null from text. A number in the column is refused inside this call, before
    // calendarDate runs.
    if (!nullableString(key))
        return std::nullopt;
    return calendarDate(key);
}

QString PayloadRowReader::canonicalDate(const QString &key) const
{
    const SqlValue &value = required(key);
    const QString trimmed = value.isText() ? trimUnicode(value.toText()) : QString();
    // The whole trimmed text is read, not its first ten characters, so the "2024-05-01 10:30" that
    // calendarDate shortens is refused here.
    const std::optional<PayloadDay> day = value.isText() ? readDayDigits(trimmed) : std::nullopt;
    if (!day || !isRealDay(*day))
        fail(label(key) + QStringLiteral(" YYYY-MM-DD biçiminde geçerli bir tarih olmalı."));
    return trimmed;
}

std::optional<QString> PayloadRowReader::optionalCanonicalDate(const QString &key) const
{
    // The has() test must come first, because canonicalDate goes through required() and would
    // throw for an absent column.
    if (!has(key) || _row.value(key).isNull())
        return std::nullopt;
    return canonicalDate(key);
}

QString PayloadRowReader::syncId() const
{
    const QString key = QStringLiteral("sync_id");
    const SqlValue &value = required(key);
    // The type test comes first, so toText() is called on text values alone.
    if (!value.isText() || !isUsableSyncId(value.toText()))
        fail(_entityType + QStringLiteral(".sync_id zorunlu, boş olmayan ve en fazla 256 karakterlik metin olmalı."));
    return value.toText();
}

std::optional<QString> PayloadRowReader::nullableSyncIdString(const QString &key) const
{
    const std::optional<QString> syncId = nullableString(key);
    // Null passes as nothing, but a blank text is refused and not treated as null.
    if (syncId && !isUsableSyncId(syncId))
        fail(label(key) + QStringLiteral(" boş olmayan ve en fazla 256 karakterlik metin veya null olmalı."));
    return syncId;
}

qint64 PayloadRowReader::localId(const QString &key) const
{
    const SqlValue &value = required(key);
    // Zero is accepted here, while the ids inside a relation list must be at least 1.
    if (!value.isInteger() || value.toInteger() < 0)
        fail(label(key) + QStringLiteral(" yerel SQLite id değeri negatif olmayan tam sayı olmalı."));
    return value.toInteger();
}

std::optional<qint64> PayloadRowReader::optionalLocalId(const QString &key) const
{
    if (!has(key) || _row.value(key).isNull())
        return std::nullopt;
    return localId(key);
}

std::optional<QString> PayloadRowReader::resolveRelation(const QString &key, const QString &table) const
{
    // Null has to be handled before localId, which refuses it.
    if (required(key).isNull())
        return std::nullopt;
    const qint64 id = localId(key);
    const std::optional<QString> syncId = _resolver.resolve(table, id);
    // An id that cannot be resolved throws instead of giving nothing, because nothing already
    // means a null column and the caller could not tell a lost relation from an absent one.
    if (!isUsableSyncId(syncId))
        fail(label(key) + u'=' + QString::number(id) + QStringLiteral(" için ") + table
             + QStringLiteral(" sync_id çözülemedi; yerel id payload'a taşınmadı."));
    return syncId;
}

std::vector<QString> PayloadRowReader::resolveRelationList(const QString &key, const QString &table) const
{
    const Json list = decodeJsonList(key);
    // The order of the tests matters: size and elements are looked at once the value is known to
    // be an array, and payloadInteger is called just on numbers isPayloadInteger accepts. An empty
    // list is well formed and gives an empty result.
    const bool wellFormed = list.is_array() && list.size() <= kMaxRelationListLength
        && std::all_of(list.begin(), list.end(),
                       [](const Json &id) { return isPayloadInteger(id) && payloadInteger(id) >= 1; });
    if (!wellFormed)
        fail(label(key) + QStringLiteral(" en fazla 1000 pozitif tam sayı içermeli."));
    std::vector<qint64> ids;
    for (const Json &id : list)
        ids.push_back(payloadInteger(id));
    // Sorting brings repeated ids together for the next test, and it makes the lookups run in
    // ascending order, so the lowest id that fails is the one reported.
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
        fail(label(key) + QStringLiteral(" tekrar eden yerel ilişki içeremez."));
    std::vector<QString> syncIds;
    for (const qint64 id : ids) {
        const std::optional<QString> syncId = _resolver.resolve(table, id);
        // A missing or blank id and one that is too long are tested apart, as each has its own
        // message.
        if (!syncId || trimUnicode(*syncId).isEmpty())
            fail(label(key) + u'=' + QString::number(id) + QStringLiteral(" için ") + table
                 + QStringLiteral(" sync_id çözülemedi; yerel ilişki sessizce atlanamaz."));
        if (syncId->size() > kMaxSyncIdLength)
            fail(label(key) + QStringLiteral(" sync_id en fazla 256 karakter olabilir."));
        syncIds.push_back(*syncId);
    }
    // Sorted again because local id order says nothing about sync id order: ids 3 and 8 resolving
    // to "b" and "a" give "a", "b". Two local ids that share a sync id leave one entry, so the
    // result can be shorter than the list.
    return sortedUnique(std::move(syncIds));
}

Json PayloadRowReader::decodeJson(const QString &key) const
{
    return _parsedText(key, QStringLiteral(" geçerli JSON olmalı."));
}

Json PayloadRowReader::decodeJsonList(const QString &key) const
{
    return _parsedText(key, QStringLiteral(" geçerli JSON dizisi olmalı."));
}

Json PayloadRowReader::_parsedText(const QString &key, const QString &refusal) const
{
    // Read outside the try block, so a column that is not text keeps its own message and does not
    // get the JSON one.
    const QString text = requiredString(key);
    try {
        return parseJson(text);
    } catch (const FormatError &) {
        fail(label(key) + refusal);
    }
}

Json PayloadRowReader::jsonObject(const QString &key) const
{
    Json object = decodeJson(key);
    if (!object.is_object())
        fail(label(key) + QStringLiteral(" JSON nesnesi olmalı."));
    // Parsed text holds only JSON-safe values: the reader refuses numbers beyond the reals.
    if (jsonByteSize(object) > kMaxJsonObjectBytes)
        fail(label(key) + QStringLiteral(" en fazla 100000 byte olabilir."));
    return object;
}

std::pair<Instant, Instant> PayloadRowReader::orderedChangeTimes() const
{
    const Instant created = timestamp(QStringLiteral("created_at"));
    const Instant updated = timestamp(QStringLiteral("updated_at"));
    // Equal times pass, as for a row not changed since it was created. The decoder applies the
    // same order rule, so a pair refused here would be refused on reading too.
    if (updated.isBefore(created))
        fail(_entityType + QStringLiteral(".updated_at created_at öncesinde olamaz."));
    return {created, updated};
}

} // namespace orvel
