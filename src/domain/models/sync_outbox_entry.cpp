#include "domain/models/sync_outbox_entry.h"

#include "core/errors/errors.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvel {

std::optional<Instant> SyncOutboxEntry::parseOptionalTimestamp(const SqlValue &value)
{
    if (!value.isText())
        return std::nullopt;
    QString text = value.toText().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression zone(u"(?:[zZ]|[+-]\\d{2}(?::?\\d{2})?)$"_s);
    const bool hasTime = text.contains(u'T') || text.contains(u' ');
    if (!hasTime || !zone.match(text).hasMatch()) {
        const qsizetype blank = text.indexOf(u' ');
        if (blank >= 0)
            text[blank] = u'T';
        text += u'Z';
    }
    const std::optional<Instant> parsed = Instant::tryParse(text);
    return parsed ? std::optional<Instant>(parsed->toUtc()) : std::nullopt;
}

Instant SyncOutboxEntry::parseTimestamp(const SqlValue &value)
{
    return parseOptionalTimestamp(value).value_or(Instant::fromMicrosecondsSinceEpoch(0, true));
}

SyncOutboxEntry SyncOutboxEntry::fromDatabaseMap(const SqlRow &row)
{
    // Columns the entry does not carry are still checked, so a corrupt row is refused whole.
    for (const char16_t *column : {u"state", u"created_at"})
        row.text(QString::fromUtf16(column));
    for (const char16_t *column : {u"last_error", u"claim_token"})
        row.optionalText(QString::fromUtf16(column));
    row.optionalInteger(u"attempt_count"_s);
    const QString operationName = row.text(u"operation"_s);
    const std::optional<SyncOperation> operation = fromCode<SyncOperation>(operationName);
    if (!operation)
        throw ArgumentError(u"No enum value with that name"_s, u"name"_s, operationName);
    const std::optional<QString> payload = row.optionalText(u"payload_json"_s);
    return SyncOutboxEntry({
        .id = row.integer(u"id"_s),
        .entityType = row.text(u"entity_type"_s),
        .entityKey = row.text(u"entity_key"_s),
        .operation = *operation,
        .payloadJson = payload.value_or(u"{}"_s),
        .changedAt = parseTimestamp(row.text(u"changed_at"_s)),
        .requestId = row.optionalText(u"request_id"_s),
        .payloadIsCanonical = row.value(u"payload_is_canonical"_s) == SqlValue(1),
        .payloadSha256 = row.optionalText(u"payload_sha256"_s),
    });
}

} // namespace orvel
