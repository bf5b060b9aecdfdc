#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// A creator workspace document (an idea's column layout or a saved template) in its local
// form: a template's layout is back inside the template under "layout".
struct CanonicalCreatorWorkspaceDocumentFields {
    QString syncId;
    Json document;
    Instant createdAt;
    bool packageSeed = false; // a template a workflow package created

    bool operator==(const CanonicalCreatorWorkspaceDocumentFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalCreatorWorkspaceDocumentFields &fields);
using CanonicalCreatorWorkspaceDocumentPayload = CanonicalPayloadOf<CanonicalCreatorWorkspaceDocumentFields>;

// A `creator_workspace_documents` row to its payload, a template's layout sent beside the
// template as "template_layout". Throws CanonicalPayloadCodecException.
Json encodeCreatorWorkspaceDocumentPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
// Throws CanonicalPayloadDecoderException.
CanonicalCreatorWorkspaceDocumentPayload decodeCreatorWorkspaceDocumentPayload(const Json &payload);

} // namespace orvel
