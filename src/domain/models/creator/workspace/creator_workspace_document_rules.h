#pragma once

#include "core/utils/json.h"

#include <QString>

namespace orvel {

// The row sync id of a stored template and of an idea's column layout.
QString creatorTemplateSyncId(const QString &templateId);
QString creatorLayoutSyncId(const QString &ideaSyncId);

// A template's id as the library keys it: its text, or the JSON text of an id that is not text.
QString creatorWorkspaceTemplateId(const Json &templateJson);

// FormatError "Şablon veya sütun düzeni 1 MiB bütçesini aşıyor." when the value's compact
// UTF-8 JSON text takes more than 1,048,576 bytes; measured without keeping the text.
void validateCreatorWorkspaceByteBudget(const Json &value);

// Throws unless `document` may be stored under `syncId`: it must fit the budget inside the
// largest envelope it can travel in, and decode from its wire payload exactly as a received
// document must, with the same messages.
void validateCreatorWorkspaceDocument(const QString &syncId, const Json &document);
// The document {"kind": "template", "template": the JSON} under the template's own sync id.
void validateCreatorWorkspaceTemplate(const Json &templateJson);

// Deep equality: maps regardless of member order, lists element by element, numbers by
// value (1 equals 1.0).
bool creatorWorkspaceJsonEqual(const Json &a, const Json &b);

} // namespace orvel
