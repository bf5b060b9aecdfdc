#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/models/creator/workflow/creator_workflow_package_item.h"

#include <QList>
#include <QString>

namespace orvel {

inline constexpr qsizetype kCreatorWorkflowPackageMaxItems = 100;

struct CreatorWorkflowPackageFields {
    QString syncId{};
    QString name{};
    QList<CreatorWorkflowPackageItem> items{};
    Instant createdAt{};
    Instant updatedAt{};
};

// Unset keeps the field; the constructor checks run again on the result.
struct CreatorWorkflowPackageChanges {
    std::optional<QString> name{};
    std::optional<QList<CreatorWorkflowPackageItem>> items{};
    std::optional<Instant> updatedAt{};
};

// A named, synchronised bundle of at most 100 reusable creator definitions; received
// through sync only.
class CreatorWorkflowPackage {
public:
    // FormatError (Turkish) for a field outside its rule or a JSON form above 1 MiB.
    explicit CreatorWorkflowPackage(CreatorWorkflowPackageFields fields);

    CreatorWorkflowPackage copyWith(const CreatorWorkflowPackageChanges &changes) const;

    // {"version": 1, "sync_id", "name", "items", "created_at", "updated_at"}
    Json toJson() const;
    // Strict: exactly those keys, every item valid.
    static CreatorWorkflowPackage fromJson(const Json &value);

    // A row of `creator_workflow_packages`: the summary columns and the package's JSON.
    SqlRow toDatabaseMap() const;
    // Reads `package_json`; FormatError when the summary columns disagree with it.
    static CreatorWorkflowPackage fromDatabaseMap(const SqlRow &row);

    const QString &syncId() const { return _f.syncId; }
    const QString &name() const { return _f.name; }
    const QList<CreatorWorkflowPackageItem> &items() const { return _f.items; }
    const Instant &createdAt() const { return _f.createdAt; }
    const Instant &updatedAt() const { return _f.updatedAt; }

    bool operator==(const CreatorWorkflowPackage &other) const;

private:
    CreatorWorkflowPackageFields _f;
};

// One stored package as the summary listing shows it.
struct CreatorWorkflowPackageSummary {
    QString syncId;
    QString name;
    qint64 itemCount = 0;
    Instant updatedAt;

    bool operator==(const CreatorWorkflowPackageSummary &other) const = default;
};

} // namespace orvel
