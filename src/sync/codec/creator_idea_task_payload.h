#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/document/document_table.h"
#include "domain/document/document_text_format.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>
#include <optional>

namespace orvel {

class LocalSyncIdResolver;

// One block of an idea's document. The block's style travels apart from its format, so
// an older device that knows only the version-1 format still reads the marks.
struct CanonicalCreatorIdeaTaskFields {
    QString syncId;
    QString ideaSyncId;
    std::optional<QString> parentTaskSyncId;
    QString title;
    DocumentTextFormat textFormat; // the style attached
    std::optional<DocumentTable> table;
    bool isCompleted = false;
    QString blockType; // "paragraph" or "todo"
    std::optional<qint64> priority;
    std::optional<QString> plannedDate;
    double sortOrder = 0;
    Instant createdAt;
    // Which optional keys arrived; the map writes exactly those.
    bool hasTextFormat = false;
    bool hasTextStyle = false;
    bool hasTableData = false;
    bool hasPriority = false;
    bool hasPlannedDate = false;

    bool operator==(const CanonicalCreatorIdeaTaskFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalCreatorIdeaTaskFields &fields);
using CanonicalCreatorIdeaTaskPayload = CanonicalPayloadOf<CanonicalCreatorIdeaTaskFields>;

// A `creator_idea_tasks` row to its payload: the idea and the parent block become sync ids,
// the format and style columns are split into "text_format" (version 1) and "text_style".
// Throws CanonicalPayloadCodecException.
Json encodeCreatorIdeaTaskPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
// Throws CanonicalPayloadDecoderException.
CanonicalCreatorIdeaTaskPayload decodeCreatorIdeaTaskPayload(const Json &payload);

} // namespace orvel
