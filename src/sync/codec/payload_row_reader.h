#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace orvel {

class LocalSyncIdResolver;

// What a row's "id" column holds: a local SQLite id, or (note folders and documents) a
// text id equal to the row's sync id, which the entity checks itself.
enum class RowIdColumn { localId, syncIdText };

// The encoder's field rules over one local row of one entity type. Every refusal throws
// CanonicalPayloadCodecException with its message; "label" below is the entity type, a full
// stop and the key (tasks.title). A reader is made for one row and used once.
class PayloadRowReader {
public:
    // The optional columns of most rows: the local id alone.
    static inline const std::vector<QString> kLocalIdOptional = {QStringLiteral("id")};

    // Runs the key checks every encoder starts with: keys outside `allowed` first, then the
    // allowed keys outside `optional` that the row lacks, then the local id "id" when present.
    PayloadRowReader(QString entityType, const SqlRow &row, LocalSyncIdResolver &resolver,
                     const std::vector<QString> &allowed, const std::vector<QString> &optional = kLocalIdOptional,
                     RowIdColumn idColumn = RowIdColumn::localId);

    const QString &entityType() const { return _entityType; }
    QString label(const QString &key) const;
    [[noreturn]] void fail(const QString &message) const;
    bool has(const QString &key) const { return _row.contains(key); }
    // The key's value, which must be present.
    const SqlValue &required(const QString &key) const;

    QString requiredString(const QString &key) const;
    // The trimmed text, refused with `refusal` when it is empty or longer than maxLength.
    QString trimmedText(const QString &key, qsizetype maxLength, const QString &refusal) const;
    std::optional<QString> nullableString(const QString &key) const;
    qint64 requiredInteger(const QString &key) const;
    std::optional<qint64> nullableInteger(const QString &key) const;
    // A sort order: an integer stays an integer, a finite real a real.
    Json requiredNumber(const QString &key) const;
    // The integers 0 and 1 only.
    bool sqliteBoolean(const QString &key) const;

    // Instants in the lenient ISO-8601 grammar; a text without zone is UTC, as stored.
    Instant timestamp(const QString &key) const;
    std::optional<Instant> nullableTimestamp(const QString &key) const;

    // The leading "YYYY-MM-DD" of the trimmed text, which must name a real day.
    QString calendarDate(const QString &key) const;
    // Null stays null; any other value must be a text calendarDate accepts.
    std::optional<QString> nullableCalendarDate(const QString &key) const;
    // The trimmed text, exactly "YYYY-MM-DD" of a real day; the optional one may be absent.
    QString canonicalDate(const QString &key) const;
    std::optional<QString> optionalCanonicalDate(const QString &key) const;

    // The row's own sync id: present, not blank, at most 256 code units, kept untrimmed.
    QString syncId() const;
    // A sync id the row already stores, or null.
    std::optional<QString> nullableSyncIdString(const QString &key) const;

    qint64 localId(const QString &key) const;
    std::optional<qint64> optionalLocalId(const QString &key) const;
    // The sync id of the row the key's local id names in `table`; null stays null.
    std::optional<QString> resolveRelation(const QString &key, const QString &table) const;
    // A text holding a JSON list of local ids, turned into the sorted distinct sync ids.
    std::vector<QString> resolveRelationList(const QString &key, const QString &table) const;
    // A text holding JSON; the list readers refuse bad text with "geçerli JSON dizisi olmalı."
    Json decodeJson(const QString &key) const;
    Json decodeJsonList(const QString &key) const;
    // A text holding a JSON object of at most 100,000 bytes.
    Json jsonObject(const QString &key) const;

    // "created_at" and "updated_at" as instants; an updated instant before the created one is refused.
    std::pair<Instant, Instant> orderedChangeTimes() const;

    LocalSyncIdResolver &resolver() const { return _resolver; }

private:
    Json _parsedText(const QString &key, const QString &refusal) const;

    QString _entityType;
    const SqlRow &_row;
    LocalSyncIdResolver &_resolver;
};

} // namespace orvel
