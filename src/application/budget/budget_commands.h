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

    // Creates an entry without id, updates one with id; an update returns the entry as saved.
    CommandResult<BudgetEntry> saveEntry(const BudgetEntry &entry);
    CommandResult<void> deleteEntry(qint64 entryId);
    CommandResult<BudgetSubscription> saveSubscription(const BudgetSubscription &subscription);
    CommandResult<void> deleteSubscription(qint64 subscriptionId);
    CommandResult<void> renameCategory(const QString &oldName, const QString &newName);

private:
    static std::optional<ApplicationFailure> _invalidId(qint64 id, const QString &code);
    void _refresh(bool used) const;

    BudgetEntryRepository &_entries;
    BudgetSubscriptionRepository &_subscriptions;
    BudgetCommandInvalidator &_invalidator;
    UsageTelemetryCallback _usageTelemetry;
};

} // namespace orvel
