#pragma once

#include "domain/models/creator/workflow/creator_workflow_package.h"

#include <QList>

namespace orvel {

// The workflow packages received through sync.
class CreatorWorkflowPackageStore {
public:
    virtual ~CreatorWorkflowPackageStore() = default;
    // Every stored package by name (ASCII case ignored), then sync id.
    virtual QList<CreatorWorkflowPackageSummary> loadSummaries() = 0;
};

} // namespace orvel
