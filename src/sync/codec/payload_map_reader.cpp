/*
 * Checks one JSON payload against its entity's key list, then hands out fields as typed values or
 * throws CanonicalPayloadDecoderException. The constructor walks the payload once and stores a
 * pointer to each known member in _members, at the place its key has in _keys. The field methods
 * read those pointers through value(), which gives a JSON null for an absent key. Nullable methods
 * test for null first and leave the rest to the strict method of the same kind. The constructor
 * does not look at payload_version; that check runs when payloadVersion() is called. Lookups share
 * _nextKey, which const calls move too, so two threads must not use one reader at once.
 */
#include "sync/codec/payload_map_reader.h"

#include "core/utils/text.h"
#include "sync/codec/canonical_payload_exception.h"
#include "sync/codec/payload_calendar.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"

#include <algorithm>
#include <cstring>

namespace orvel {
namespace {

// Counted in UTF-16 code units, as QString::size() does, so a character outside the basic plane
// takes two of the 256.
constexpr qsizetype kMaxSyncIdCodeUnits = 256;
// The refusal text in syncIdList spells out 1000, so the two have to change together.
constexpr std::size_t kMaxSyncIdListLength = 1000;

// Comparing through string_view matches the characters; comparing two const char pointers would
// match addresses instead.
bool isKeyOf(const std::vector<const char *> &keys, std::string_view key)
{
    return std::any_of(keys.begin(), keys.end(), [&](const char *known) { return key == known; });
}

} // namespace

PayloadMapReader::PayloadMapReader(QString entityType, const Json &payload, const std::vector<const char *> &keys,
                                   const std::vector<const char *> &optional)
    : _entityType(std::move(entityType)), _keys(keys), _members(keys.size(), nullptr)
{
    // This comes first because the walk below needs keyed members. _entityType is already set
    // here, so fail() can be called from the constructor body.
    if (!payload.is_object())
        fail(_entityType + QStringLiteral(" payload JSON nesnesi olmalı."));
    // One walk of the payload: a payload this codec wrote has its keys in the order of `keys`,
    // so each one is found where the one before it was.
    std::vector<QString> unknown;
    // The addresses stored here point into the caller's payload, so changing or destroying that
    // payload leaves _members dangling.
    for (const auto &[key, value] : payload.items()) {
        if (const std::optional<std::size_t> index = _indexOf(key))
            _members[*index] = &value;
        else
            unknown.push_back(jsonText(key));
    }
    // Missing keys are reported before unknown ones, and all of one kind in a single message, so a
    // payload with both faults names just the missing keys.
    std::vector<QString> missing;
    for (std::size_t i = 0; i < _keys.size(); ++i) {
        if (!_members[i] && !isKeyOf(optional, _keys[i]))
            missing.push_back(QString::fromLatin1(_keys[i]));
    }
    if (!missing.empty())
        fail(_entityType + QStringLiteral(" payload zorunlu alanları eksik: ") + joinedKeys(missing) + u'.');
    if (!unknown.empty())
        fail(_entityType + QStringLiteral(" payload allowlist dışı alan içeriyor: ") + joinedKeys(unknown) + u'.');
}

std::optional<std::size_t> PayloadMapReader::_indexOf(std::string_view key) const
{
    for (std::size_t n = 0; n < _keys.size(); ++n) {
        // With 5 keys and _nextKey at 3, key 3 is found on the first comparison and key 1 on the
        // fourth, after 3, 4 and 0. Finding key 4 sets _nextKey to 5, which the remainder brings
        // back to 0. A failed search leaves _nextKey as it was, and an empty key list never
        // reaches the division.
        const std::size_t i = (_nextKey + n) % _keys.size();
        if (key == _keys[i]) {
            _nextKey = i + 1;
            return i;
        }
    }
    return std::nullopt;
}

QString PayloadMapReader::label(const char *key) const
{
    return _entityType + u'.' + QLatin1String(key);
}

void PayloadMapReader::fail(const QString &message) const
{
    // Callers rely on this never returning: they go on to dereference optionals and convert values
    // with no branch of their own.
    throw CanonicalPayloadDecoderException(message);
}

bool PayloadMapReader::has(const char *key) const
{
    const std::optional<std::size_t> index = _indexOf(key);
    return index && _members[*index];
}

const Json &PayloadMapReader::value(const char *key) const
{
    // Static, so the reference returned for an absent key stays valid after the call.
    static const Json null;
    const std::optional<std::size_t> index = _indexOf(key);
    return index && _members[*index] ? *_members[*index] : null;
}

void PayloadMapReader::payloadVersion() const
{
    const Json &version = value("payload_version");
    // An absent version reads as null and is refused here as well, and so is 1.0, which counts as
    // a real number.
    if (!isPayloadInteger(version) || payloadInteger(version) != 1)
        fail(_entityType + QStringLiteral(".payload_version yalnızca 1 olabilir."));
}

QString PayloadMapReader::syncId(const char *key) const
{
    return text(key, kMaxSyncIdCodeUnits);
}

std::optional<QString> PayloadMapReader::nullableSyncId(const char *key) const
{
    // An optional key the payload lacks gives the same result as an explicit null; has() tells the
    // two apart.
    if (value(key).is_null())
        return std::nullopt;
    return syncId(key);
}

QString PayloadMapReader::text(const char *key, qsizetype maxLength, BlankText blank) const
{
    const Json &raw = value(key);
    if (!raw.is_string())
        fail(label(key) + QStringLiteral(" metin olmalı."));
    const QString text = textOf(raw);
    // Length is measured before trimming, so surrounding spaces count towards maxLength.
    if (text.size() > maxLength)
        fail(label(key) + QStringLiteral(" en fazla ") + QString::number(maxLength)
             + QStringLiteral(" karakter olabilir."));
    // Trimming serves the test alone; the caller gets the text with its spaces.
    if (blank == BlankText::refused && trimUnicode(text).isEmpty())
        fail(label(key) + QStringLiteral(" boş veya yalnızca boşluk olamaz."));
    return text;
}

qint64 PayloadMapReader::integer(const char *key) const
{
    const Json &raw = value(key);
    if (!isPayloadInteger(raw))
        fail(label(key) + QStringLiteral(" tam sayı olmalı."));
    return payloadInteger(raw);
}

std::optional<qint64> PayloadMapReader::nullableNonNegativeInteger(const char *key) const
{
    if (value(key).is_null())
        return std::nullopt;
    const qint64 number = integer(key);
    if (number < 0)
        fail(label(key) + QStringLiteral(" negatif olamaz."));
    return number;
}

double PayloadMapReader::finiteNumber(const char *key) const
{
    const Json &raw = value(key);
    if (!isFiniteNumber(raw))
        fail(label(key) + QStringLiteral(" sonlu bir sayı olmalı."));
    // An integer is accepted too, but a double holds whole numbers exactly just up to 2^53, so
    // larger ones may be rounded.
    return payloadNumber(raw);
}

bool PayloadMapReader::boolean(const char *key) const
{
    const Json &raw = value(key);
    if (!raw.is_boolean())
        fail(label(key) + QStringLiteral(" JSON boolean olmalı; SQLite 0/1 değeri kabul edilmez."));
    return raw.get<bool>();
}

Instant PayloadMapReader::timestamp(const char *key) const
{
    const Json &raw = value(key);
    if (!raw.is_string())
        fail(label(key) + QStringLiteral(" offset içeren ISO 8601 tarih-saat metni olmalı."));
    const StrictInstant read = readStrictInstant(textOf(raw));
    // Each fault has its own message, and read.instant is used only after all three have been
    // ruled out.
    if (read.fault == StrictInstantFault::notIsoWithOffset)
        fail(label(key) + QStringLiteral(" ISO 8601 tarih-saat ve açık UTC offset içermeli."));
    if (read.fault == StrictInstantFault::invalidField)
        fail(label(key) + QStringLiteral(" geçerli değil."));
    if (read.fault == StrictInstantFault::invalidOffset)
        fail(label(key) + QStringLiteral(" UTC offset geçerli değil."));
    return read.instant;
}

std::optional<Instant> PayloadMapReader::nullableTimestamp(const char *key) const
{
    if (value(key).is_null())
        return std::nullopt;
    return timestamp(key);
}

QString PayloadMapReader::requiredDate(const char *key) const
{
    const Json &raw = value(key);
    if (!raw.is_string())
        fail(label(key) + QStringLiteral(" YYYY-MM-DD metni olmalı."));
    const QString text = textOf(raw);
    const std::optional<PayloadDay> day = readDayDigits(text);
    if (!day)
        fail(label(key) + QStringLiteral(" YYYY-MM-DD biçiminde olmalı."));
    // Digits of the right shape can still name no day: 2023-02-29 passes the step above and is
    // refused here, as is the year 0000.
    if (day->year < 1 || !isRealDay(*day))
        fail(label(key) + QStringLiteral(" geçerli değil."));
    return text;
}

std::optional<QString> PayloadMapReader::nullableDate(const char *key) const
{
    const Json &raw = value(key);
    if (raw.is_null())
        return std::nullopt;
    // Checked here although requiredDate checks it again, so that the message can say null is
    // accepted too.
    if (!raw.is_string())
        fail(label(key) + QStringLiteral(" YYYY-MM-DD metni veya null olmalı."));
    return requiredDate(key);
}

std::vector<QString> PayloadMapReader::syncIdList(const char *key) const
{
    const Json &raw = value(key);
    // The array test has to come first, since size() of an object would count its members. Exactly
    // 1000 elements pass.
    if (!raw.is_array() || raw.size() > kMaxSyncIdListLength
        || !std::all_of(raw.begin(), raw.end(), [](const Json &element) { return element.is_string(); }))
        fail(label(key) + QStringLiteral(" en fazla 1000 sync_id metni içermeli."));
    std::vector<QString> syncIds;
    syncIds.reserve(raw.size());
    for (const Json &element : raw) {
        QString syncId = textOf(element);
        // Stricter than syncId(), which keeps outer spaces: " a" is refused here because trimming
        // changes it. The empty text needs its own test, as trimming leaves it equal to itself.
        if (syncId.isEmpty() || syncId.size() > kMaxSyncIdCodeUnits || trimUnicode(syncId) != syncId)
            fail(label(key) + QStringLiteral(" geçerli sync_id değerleri içermeli."));
        syncIds.push_back(std::move(syncId));
    }
    // Sorting puts equal ids side by side for the duplicate test, and it also means the result
    // does not keep the payload's order.
    std::sort(syncIds.begin(), syncIds.end());
    if (std::adjacent_find(syncIds.begin(), syncIds.end()) != syncIds.end())
        fail(label(key) + QStringLiteral(" tekrar eden sync_id içeremez."));
    return syncIds;
}

Json PayloadMapReader::immutableJsonObject(const char *key, std::size_t maxBytes) const
{
    const Json &raw = value(key);
    if (!raw.is_object())
        fail(label(key) + QStringLiteral(" JSON nesnesi olmalı."));
    // Must precede the size check, because jsonByteSize is defined for values that pass this test.
    if (const std::optional<QString> fault = jsonSafetyFault(raw, label(key)))
        fail(*fault);
    if (jsonByteSize(raw) > maxBytes)
        fail(label(key) + QStringLiteral(" en fazla ") + QString::number(maxBytes) + QStringLiteral(" byte olabilir."));
    // Returned as a copy, so unlike value() the result does not depend on the payload's lifetime.
    return raw;
}

std::pair<Instant, Instant> PayloadMapReader::orderedChangeTimes() const
{
    const Instant created = timestamp("created_at");
    const Instant updated = timestamp("updated_at");
    // Instants are compared, not texts: created 12:00+03:00 and updated 10:00Z are in order, since
    // the first is 09:00Z. Equal times are accepted.
    if (updated.isBefore(created))
        fail(_entityType + QStringLiteral(".updated_at created_at değerinden önce olamaz."));
    return {created, updated};
}

} // namespace orvel
