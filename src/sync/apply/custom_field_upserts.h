#pragma once

#include "sync/codec/creator_custom_field_payloads.h"
#include "sync/codec/creator_workflow_payloads.h"

namespace orvel {

class SqlConnection;
class SqlRow;

// The writers of custom fields and workflow packages. A definition keeps its scope, type and
// creation time for life and never loses an option to sync; a value must fit its definition.
// Packages and their applications are stored as received.
namespace custom_field_upserts {

void upsertCreatorCustomFieldDefinition(SqlConnection &transaction,
                                        const CanonicalCreatorCustomFieldDefinitionPayload &payload);
void upsertCreatorCustomFieldValue(SqlConnection &transaction, const CanonicalCreatorCustomFieldValuePayload &payload);
void upsertCreatorWorkflowPackage(SqlConnection &transaction, const CanonicalCreatorWorkflowPackagePayload &payload);
void upsertCreatorWorkflowApplication(SqlConnection &transaction,
                                      const CanonicalCreatorWorkflowApplicationPayload &payload);

// A stored definition row as its record; a row that does not read as one is a
// SyncApplyException carrying the format error's message.
CreatorCustomFieldDefinition customFieldDefinitionFromRow(const SqlRow &row);
// The options column of a definition: one {"id", "label", "is_archived"} object per option.
QString customFieldOptionsJson(const CreatorCustomFieldDefinition &definition);

} // namespace custom_field_upserts

} // namespace orvel
