#pragma once

#include "application/budget/budget_command_invalidator.h"
#include "application/common/command_result.h"
#include "application/common/usage_telemetry.h"
#include "domain/repositories/budget_entry_repository.h"
#include "domain/repositories/budget_subscription_repository.h"

#include <optional>

namespace orvel {

// The one entry point through which screens change the budget. Each operation checks its
// arguments without reading the database, runs one store operation with trimmed texts,
// refreshes the budget views and reports its usage event; it never throws.
class BudgetCommands {
public:
    BudgetCommands(BudgetEntryRepository &entries, BudgetSubscriptionRepository &subscriptions,
                   BudgetCommandInvalidator &invalidator, UsageTelemetryCallback usageTelemetry = {});

    // Creates an entry without id. One with id is an edit of `opened`, the entry as the editor
    // read it: only what the edit changed from it is written over the entry as stored now.
    // An update returns the entry as saved.
    CommandResult<BudgetEntry> saveEntry(const BudgetEntry &entry, const std::optional<BudgetEntry> &opened = {});
    CommandResult<void> deleteEntry(qint64 entryId);
    // As saveEntry.
    CommandResult<BudgetSubscription> saveSubscription(const BudgetSubscription &subscription,
                                                       const std::optional<BudgetSubscription> &opened = {});
    CommandResult<void> deleteSubscription(qint64 subscriptionId);
    CommandResult<void> renameCategory(const QString &oldName, const QString &newName);

private:
    static std::optional<ApplicationFailure> _invalidId(qint64 id, const QString &code);
    // An edit names the record it was opened on.
    template <class Record>
    static bool _editOfAnother(const Record &edited, const std::optional<Record> &opened);
    void _refresh(bool used) const;

    BudgetEntryRepository &_entries;
    BudgetSubscriptionRepository &_subscriptions;
    BudgetCommandInvalidator &_invalidator;
    UsageTelemetryCallback _usageTelemetry;
};

} // namespace orvel
