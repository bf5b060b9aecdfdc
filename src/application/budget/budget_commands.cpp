/*
 * Checks and normalises budget changes, then runs them on the entry or subscription repository.
 * Each public method refuses bad arguments first, with a validation failure and no store call;
 * what passes goes to executeRepositoryCommand with a store action and a follow-up. The follow-up
 * is _refresh, which invalidates the budget views and, for entries only, reports usage. The object
 * holds references to its repositories and invalidator, so they must outlive it.
 */
#include "application/budget/budget_commands.h"

#include "application/common/command_executor.h"
#include "core/utils/text.h"
#include "domain/models/money.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A missing id is accepted, since it marks a record still to be created; a present one must be at
// least 1.
bool invalidOptionalId(const std::optional<qint64> &id) { return id && *id < 1; }

// What the amount fields answer to a text above the largest amount; a caller that builds
// the amount itself meets the same bound here.
const QString kAmountTooLarge = u"Geçerli bir tutar yazın."_s;

} // namespace

BudgetCommands::BudgetCommands(BudgetEntryRepository &entries, BudgetSubscriptionRepository &subscriptions,
                               BudgetCommandInvalidator &invalidator, UsageTelemetryCallback usageTelemetry)
    : _entries(entries), _subscriptions(subscriptions), _invalidator(invalidator),
      _usageTelemetry(std::move(usageTelemetry))
{
}

// The checks run from the general to the special: blank title, amount, id and edit mismatch share
// one message, and an amount that is positive but too large gets its own. An amount equal to
// kBudgetMaxMinorUnits is still accepted.
CommandResult<BudgetEntry> BudgetCommands::saveEntry(const BudgetEntry &entry, const std::optional<BudgetEntry> &opened)
{
    if (trimUnicode(entry.title()).isEmpty() || entry.amountMinor() <= 0 || invalidOptionalId(entry.id())
        || _editOfAnother(entry, opened))
        return validationFailure<BudgetEntry>(u"invalid_budget_entry"_s,
                                              u"Bütçe kaydı için ad ve pozitif tutar gereklidir."_s);
    if (entry.amountMinor() > kBudgetMaxMinorUnits)
        return validationFailure<BudgetEntry>(u"invalid_budget_entry"_s, kAmountTooLarge);
    // Trimming happens after the checks, on a copy. The opened record is passed on exactly as the
    // caller gave it.
    const BudgetEntry normalized = entry.copyWith({.title = trimUnicode(entry.title()),
                                                   .category = trimUnicode(entry.category()),
                                                   .note = trimUnicode(entry.note())});
    return executeRepositoryCommand<BudgetEntry>(
        [&] {
            // The id alone chooses between creating and updating.
            if (!normalized.id())
                return _entries.create(normalized);
            // The opened record is sure to have a value here: _editOfAnother has refused an entry
            // that has an id but no opened record. Loosening that check would make this
            // dereference undefined.
            return _entries.update(normalized, *opened);
        },
        u"budget_entry_save_failed"_s, [&](const BudgetEntry &) { _refresh(true); });
}

CommandResult<void> BudgetCommands::deleteEntry(qint64 entryId)
{
    if (const auto failed = _invalidId(entryId, u"invalid_budget_entry_id"_s))
        return CommandFailure<void>{*failed};
    // The lambdas capture by reference, which works because the executor runs them before it
    // returns.
    return executeRepositoryCommand<void>([&] { _entries.deleteEntry(entryId); }, u"budget_entry_delete_failed"_s,
                                          [&] { _refresh(true); });
}

// Follows the same steps as saveEntry, on the subscription repository. Its refresh reports no
// usage event.
CommandResult<BudgetSubscription> BudgetCommands::saveSubscription(const BudgetSubscription &subscription,
                                                                   const std::optional<BudgetSubscription> &opened)
{
    if (trimUnicode(subscription.name()).isEmpty() || subscription.amountMinor() <= 0
        || invalidOptionalId(subscription.id()) || _editOfAnother(subscription, opened))
        return validationFailure<BudgetSubscription>(u"invalid_budget_subscription"_s,
                                                     u"Abonelik için ad ve pozitif tutar gereklidir."_s);
    if (subscription.amountMinor() > kBudgetMaxMinorUnits)
        return validationFailure<BudgetSubscription>(u"invalid_budget_subscription"_s, kAmountTooLarge);
    const BudgetSubscription normalized = subscription.copyWith({.name = trimUnicode(subscription.name()),
                                                                 .category = trimUnicode(subscription.category()),
                                                                 .note = trimUnicode(subscription.note())});
    return executeRepositoryCommand<BudgetSubscription>(
        [&] {
            if (!normalized.id())
                return _subscriptions.create(normalized);
            // As in saveEntry, the earlier check guarantees that the opened record is present.
            return _subscriptions.update(normalized, *opened);
        },
        u"budget_subscription_save_failed"_s, [&](const BudgetSubscription &) { _refresh(false); });
}

CommandResult<void> BudgetCommands::deleteSubscription(qint64 subscriptionId)
{
    if (const auto failed = _invalidId(subscriptionId, u"invalid_budget_subscription_id"_s))
        return CommandFailure<void>{*failed};
    return executeRepositoryCommand<void>([&] { _subscriptions.deleteSubscription(subscriptionId); },
                                          u"budget_subscription_delete_failed"_s, [&] { _refresh(false); });
}

CommandResult<void> BudgetCommands::renameCategory(const QString &oldName, const QString &newName)
{
    // Both names are trimmed before they are checked and used, so a name of spaces alone is
    // refused. Two equal names are not refused here and reach the repository.
    const QString oldTrimmed = trimUnicode(oldName);
    const QString newTrimmed = trimUnicode(newName);
    if (oldTrimmed.isEmpty() || newTrimmed.isEmpty())
        return validationFailure<void>(u"invalid_budget_category_name"_s,
                                       u"Bütçe kategorisi için geçerli bir ad gereklidir."_s);
    // The rename goes through the entry repository alone; this class does not call the
    // subscription repository for it.
    return executeRepositoryCommand<void>([&] { _entries.renameCategory(oldTrimmed, newTrimmed); },
                                          u"budget_category_rename_failed"_s, [&] { _refresh(false); });
}

// Both id checks of the budget carry the entry's message.
std::optional<ApplicationFailure> BudgetCommands::_invalidId(qint64 id, const QString &code)
{
    // Returns a failure for 0 and negative ids; the caller supplies the code, so entry and
    // subscription failures stay distinguishable in diagnostics.
    if (id < 1)
        return ApplicationFailure{ApplicationFailureKind::validation, code, u"Bütçe kaydı kimliği geçersiz."_s};
    return std::nullopt;
}

// True when the edit and the opened record do not belong together. With 7 opened, an edit with id
// 7 passes, while 8 or no id is refused. With nothing opened, a record without id passes as new
// and one with id 7 is refused.
template <class Record>
bool BudgetCommands::_editOfAnother(const Record &edited, const std::optional<Record> &opened)
{
    return opened ? opened->id() != edited.id() : edited.id().has_value();
}

// Runs inside the executor's try block after the store action. An error thrown here therefore
// turns the result into a failure although the store action has already finished.
void BudgetCommands::_refresh(bool used) const
{
    _invalidator.invalidateBudgetData();
    // The callback is optional, and calling an empty std::function would throw.
    if (used && _usageTelemetry)
        _usageTelemetry(u"budget_used"_s);
}

} // namespace orvel
