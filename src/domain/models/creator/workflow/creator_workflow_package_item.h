#pragma once

#include "core/utils/json.h"
#include "domain/models/creator/creator_content_status.h"
#include "domain/models/creator/templates/creator_template.h"
#include "domain/models/creator/workflow/creator_workflow_item_kind.h"

#include <QString>
#include <optional>

namespace orvel {

struct CreatorWorkflowPackageItemFields {
    QString id{};
    CreatorWorkflowItemKind kind = CreatorWorkflowItemKind::inventoryCategory;
    QString name{};
    std::optional<CreatorContentStatus> baseStatus{}; // exactly on a production stage
    std::optional<CreatorTemplate> template_{};       // exactly on a template item
    std::optional<QString> sourceSyncId{};
};

// One reusable definition inside a workflow package.
class CreatorWorkflowPackageItem {
public:
    // FormatError (Turkish) for a field outside its rule.
    explicit CreatorWorkflowPackageItem(CreatorWorkflowPackageItemFields fields);

    // {"id", "kind", "name", "base_status", "template", "source_sync_id"}, all six always.
    Json toJson() const;
    static CreatorWorkflowPackageItem fromJson(const Json &value);

    const QString &id() const { return _f.id; }
    CreatorWorkflowItemKind kind() const { return _f.kind; }
    const QString &name() const { return _f.name; }
    const std::optional<CreatorContentStatus> &baseStatus() const { return _f.baseStatus; }
    const std::optional<CreatorTemplate> &template_() const { return _f.template_; }
    const std::optional<QString> &sourceSyncId() const { return _f.sourceSyncId; }

    bool operator==(const CreatorWorkflowPackageItem &other) const;

private:
    CreatorWorkflowPackageItemFields _f;
};

} // namespace orvel
