#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace orvel {

enum class BlankText { refused, allowed };

// The strict decoder's field rules over one inbound payload of one entity type. Every
// refusal throws CanonicalPayloadDecoderException with its message; "label" below is the
// entity type, a full stop and the key. The payload must outlive the reader, and a key is one
// of the entity's keys: no other is in the payload once the reader stands.
class PayloadMapReader {
public:
    static constexpr std::size_t kMaxJsonObjectBytes = 100000;

    // The key checks every decoder starts with: the payload must be an object, then the keys
    // of `keys` outside `optional` that it lacks are refused, then the keys outside `keys`.
    PayloadMapReader(QString entityType, const Json &payload, const std::vector<const char *> &keys,
                     const std::vector<const char *> &optional = {});

    const QString &entityType() const { return _entityType; }
    QString label(const char *key) const;
    [[noreturn]] void fail(const QString &message) const;
    bool has(const char *key) const;
    // The key's value; null when the payload lacks it.
    const Json &value(const char *key) const;

    // "payload_version" must be the integer 1.
    void payloadVersion() const;
    // A sync id: text of at most 256 code units, not blank, kept untrimmed.
    QString syncId(const char *key = "sync_id") const;
    std::optional<QString> nullableSyncId(const char *key) const;
    // Text of at most maxLength code units, returned untrimmed.
    QString text(const char *key, qsizetype maxLength, BlankText blank = BlankText::refused) const;
    qint64 integer(const char *key) const;
    std::optional<qint64> nullableNonNegativeInteger(const char *key) const;
    // An integer or a finite real number, as a real number.
    double finiteNumber(const char *key) const;
    // JSON true or false only.
    bool boolean(const char *key) const;
    // The strict instant form with an explicit offset, as a UTC instant.
    Instant timestamp(const char *key) const;
    std::optional<Instant> nullableTimestamp(const char *key) const;
    // Exactly "YYYY-MM-DD" of a real day of the years 1 to 9999, kept as the text.
    QString requiredDate(const char *key) const;
    std::optional<QString> nullableDate(const char *key) const;
    // At most 1000 distinct trimmed sync ids, sorted.
    std::vector<QString> syncIdList(const char *key) const;
    // An object of JSON-safe values whose compact text is at most maxBytes.
    Json immutableJsonObject(const char *key, std::size_t maxBytes = kMaxJsonObjectBytes) const;
    // "created_at" and "updated_at" by the strict form; an updated instant strictly before the
    // created one is refused.
    std::pair<Instant, Instant> orderedChangeTimes() const;

private:
    // The place of `key` among the entity's keys, looked for from just after the last one found:
    // the fields are read about in that order.
    std::optional<std::size_t> _indexOf(std::string_view key) const;

    QString _entityType;
    std::vector<const char *> _keys;
    // The payload's value of each key, by its place in _keys; null where the payload lacks it.
    std::vector<const Json *> _members;
    mutable std::size_t _nextKey = 0;
};

} // namespace orvel
