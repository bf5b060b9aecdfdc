#pragma once

namespace orvel {

class SqlConnection;

// Collaboration, production stage, workflow package and workspace document tables.
// Every step is repeatable: tables, indexes and triggers "IF NOT EXISTS", columns added
// only when missing.
void createCreatorCollaborationTables(SqlConnection &database);
void addCreatorCollaborationDetails(SqlConnection &database);
void createCreatorCollaborationLinks(SqlConnection &database);
void createCreatorProductionStages(SqlConnection &database);
void createCreatorWorkflowPackages(SqlConnection &database);
void createCreatorWorkflowApplications(SqlConnection &database);
void createCreatorWorkspaceDocuments(SqlConnection &database);
void addCreatorPackageSeedSupport(SqlConnection &database);

} // namespace orvel
