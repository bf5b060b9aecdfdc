#include "domain/models/sync_outbox_entry.h"

#include "core/errors/errors.h"
#include "core/utils/ascii_digits.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Whether the text ends with a zone designator: "Z" or "z", or a sign and two digits, then two
// more, with or without a colon before them. Asked of every stored instant the sync reads, so
// it is looked at character by character rather than matched against a pattern.
bool endsWithZoneDesignator(QStringView text)
{
    const qsizetype n = text.size();
    if (n >= 1 && (text[n - 1] == u'Z' || text[n - 1] == u'z'))
        return true;
    const auto signAt = [&](qsizetype at) { return at >= 0 && (text[at] == u'+' || text[at] == u'-'); };
    const auto digitsAt = [&](qsizetype at) { return at >= 0 && ascii::digitsAt(text, at, 2).has_value(); };
    if (n < 3 || !digitsAt(n - 2))
        return false;
    if (signAt(n - 3))
        return true;
    if (digitsAt(n - 4) && signAt(n - 5))
        return true;
    return n >= 6 && text[n - 3] == u':' && digitsAt(n - 5) && signAt(n - 6);
}

} // namespace

std::optional<Instant> SyncOutboxEntry::parseOptionalTimestamp(const SqlValue &value)
{
    if (!value.isText())
        return std::nullopt;
    QString text = value.toText().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const bool hasTime = text.contains(u'T') || text.contains(u' ');
    if (!hasTime || !endsWithZoneDesignator(text)) {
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
