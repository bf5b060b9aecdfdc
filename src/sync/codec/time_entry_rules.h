#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"

#include <QString>
#include <vector>

namespace orvel {

class PayloadMapReader;
class PayloadRowReader;

// What every time record carries: its span, its duration in whole seconds (not compared with
// the span), its note and where it came from ("timer", "manual", "edited" or "restored").
struct CanonicalTimerRecord {
    Instant startedAt;
    Instant endedAt;
    qint64 durationSeconds = 0;
    QString note;
    QString source = QStringLiteral("timer");

    bool operator==(const CanonicalTimerRecord &) const = default;
};

// What a time record's row and payload may lack.
inline const std::vector<QString> kTimeEntryOptionalColumns = {QStringLiteral("id"), QStringLiteral("note"),
                                                               QStringLiteral("source")};
inline const std::vector<const char *> kTimeEntryOptionalKeys = {"note", "source"};

// One platform's share of a routine or creator record's seconds.
struct CanonicalPlatformAttributionPayload {
    QString platformSyncId;
    QString name;
    qint64 priority = 1;
    qint64 seconds = 0;

    Json toMap() const;
    bool operator==(const CanonicalPlatformAttributionPayload &) const = default;
};

// The span and the duration of a local row, then, after the entity's own fields, its note and
// source ("" and "timer" when the row lacks them), each with the entity's messages.
CanonicalTimerRecord encodedTimeSpan(const PayloadRowReader &r);
void encodeTimerNoteAndSource(const PayloadRowReader &r, CanonicalTimerRecord &record);
// The "platform_attributions" column (JSON text of local platform ids) as the wire list,
// sorted by platform sync id; a non-empty list's seconds add up to the duration.
Json encodedPlatformAttributions(const PayloadRowReader &r, qint64 durationSeconds);

// The same for an inbound payload.
CanonicalTimerRecord decodedTimeRange(const PayloadMapReader &map);
void decodeTimerNoteAndSource(const PayloadMapReader &map, CanonicalTimerRecord &record);
std::vector<CanonicalPlatformAttributionPayload> decodedPlatformAttributions(const PayloadMapReader &map,
                                                                             qint64 durationSeconds);

// The common keys of a record: started_at, ended_at and duration_seconds in the encoder's or
// the canonical instant form, then note and source.
void writeEncodedTimeSpan(Json &payload, const CanonicalTimerRecord &record);
void writeCanonicalTimeSpan(Json &map, const CanonicalTimerRecord &record);
void writeTimerNoteAndSource(Json &map, const CanonicalTimerRecord &record);
Json platformAttributionsValue(const std::vector<CanonicalPlatformAttributionPayload> &attributions);

} // namespace orvel
