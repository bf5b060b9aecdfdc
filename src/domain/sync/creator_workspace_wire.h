#pragma once

#include "core/utils/json.h"

#include <QString>
#include <cstddef>

namespace orvel {

// The most UTF-8 bytes of compact JSON that a creator workspace document, its template
// layout and its whole payload may each take.
inline constexpr std::size_t kCreatorWorkspaceWireBudgetBytes = 1048576;

// The wire payload of a creator workspace document (a column layout of an idea or a saved
// template): "payload_version" 1, "sync_id", "document", for a template "template_layout"
// (the template's "layout" taken out of it, or null), then "created_at" as given. Checks only
// that the document is plain JSON: FormatError "document must contain finite JSON numbers"
// or "... must contain JSON-safe values" under the value's path. The same payload is what a
// workspace document must decode from before it may be stored, so sync and storage accept
// exactly the same documents.
Json creatorWorkspaceWirePayload(const QString &createdAt, const Json &document, const QString &syncId);

// The shape rules of a document on the wire, each a FormatError carrying the message the
// codec reports (a template here has its five keys, without "layout").
void validateWorkspaceDocumentShape(const Json &document);
// The number of blocks of a template document.
std::size_t workspaceTemplateBlockCount(const Json &document);
// A template layout: columns, their weights, and block counts that add up to `blockCount`.
void validateWorkspaceTemplateLayout(const Json &layout, std::size_t blockCount);
// The payload exactly as sent fits the budget.
void validateWorkspaceWireSize(const Json &payload);
// The document with `layout` put back into its template, as the last key of the template.
Json attachWorkspaceTemplateLayout(const Json &document, const Json &layout);

} // namespace orvel
