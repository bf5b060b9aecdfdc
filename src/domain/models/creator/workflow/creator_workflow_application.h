#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/models/creator/workflow/creator_workflow_item_kind.h"

#include <QString>

namespace orvel {

struct CreatorWorkflowApplicationFields {
    QString packageSyncId{};
    QString itemId{};
    QString targetSyncId{}; // the record the item was applied to
    CreatorWorkflowItemKind kind = CreatorWorkflowItemKind::inventoryCategory;
    QString packageName{};
    QString itemName{};
    Instant appliedAt{};
    bool createdTarget = false; // applying the item created the target
};

// The record that one item of a package was applied to a target; received through sync only.
class CreatorWorkflowApplication {
public:
    // FormatError "Uygulama geçmişi alanı geçersiz." for the first text outside its rule.
    explicit CreatorWorkflowApplication(CreatorWorkflowApplicationFields fields);

    // "creator-package-application:" and the SHA-256 of [package, item, kind, target], so
    // every device derives the same id; the names do not count.
    QString syncId() const;

    Json toJson() const;
    static CreatorWorkflowApplication fromJson(const Json &value);

    // A row of `creator_workflow_applications`, with the derived sync id.
    SqlRow toDatabaseMap() const;
    // Reads `application_json`; FormatError when the summary columns disagree with it.
    static CreatorWorkflowApplication fromDatabaseMap(const SqlRow &row);

    const QString &packageSyncId() const { return _f.packageSyncId; }
    const QString &itemId() const { return _f.itemId; }
    const QString &targetSyncId() const { return _f.targetSyncId; }
    CreatorWorkflowItemKind kind() const { return _f.kind; }
    const QString &packageName() const { return _f.packageName; }
    const QString &itemName() const { return _f.itemName; }
    const Instant &appliedAt() const { return _f.appliedAt; }
    bool createdTarget() const { return _f.createdTarget; }

    bool operator==(const CreatorWorkflowApplication &other) const;

private:
    CreatorWorkflowApplicationFields _f;
};

} // namespace orvel
