#pragma once

#include "bare_schema_database.h"

#include "core/database/schema/creator_custom_fields_schema.h"
#include "core/database/schema/creator_schema.h"
#include "core/database/schema/creator_workflow_schema.h"

namespace orvel::testing {

// The creator steps after the plain creations, in creation order; each is repeatable.
inline void runRepeatableCreatorColumnAndTableSteps(SqlConnection &db)
{
    addCreatorTextFormat(db);
    addCreatorTextStyle(db);
    addCreatorTableDataColumn(db);
    createCreatorCollaborationTables(db);
    addCreatorCollaborationDetails(db);
    createCreatorProductionStages(db);
    createCreatorWorkflowPackages(db);
    createCreatorWorkflowApplications(db);
    createCreatorCustomFieldsTables(db);
    createCreatorCollaborationLinks(db);
    createCreatorWorkspaceDocuments(db);
    addCreatorPackageSeedSupport(db);
}

// The creator tables as a new database lays them out, without the sync columns that a
// later step appends.
inline void createCreatorWorkspaceTables(SqlConnection &db)
{
    createCreatorDeviceCategoryTable(db);
    createCreatorTables(db);
    createCreatorTaskTables(db);
    runRepeatableCreatorColumnAndTableSteps(db);
}

// Runs every repeatable creator step again (the plain creations are not repeatable).
inline void rerunRepeatableCreatorSteps(SqlConnection &db)
{
    addCreatorMarkdownColumn(db);
    addCreatorBlockType(db);
    addCreatorTaskPlanning(db);
    runRepeatableCreatorColumnAndTableSteps(db);
}

} // namespace orvel::testing
