/*
 * Stores budget subscriptions and keeps the category list in step with them. Reads turn rows into
 * records through the row codec; creating and updating run in one transaction each, so the
 * category and the subscription are committed together. An update needs the record as it was
 * opened as well as the edited one.
 */
#include "data/repositories/sqlite_budget_subscription_repository.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "data/repositories/budget_record_update.h"

using namespace Qt::StringLiterals;

namespace orvel {

SqliteBudgetSubscriptionRepository::SqliteBudgetSubscriptionRepository(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

std::vector<BudgetSubscription> SqliteBudgetSubscriptionRepository::list()
{
    return _database.read([](SqlConnection &db) {
        std::vector<BudgetSubscription> subscriptions;
        // Active subscriptions come first, then those billed soonest; on equal dates the higher id
        // leads.
        for (const SqlRow &row : db.query(u"SELECT * FROM budget_subscriptions "
                                          "ORDER BY is_active DESC, next_billing_date ASC, id DESC"_s))
            subscriptions.push_back(BudgetSubscription::fromDatabaseMap(row));
        return subscriptions;
    });
}

BudgetSubscription SqliteBudgetSubscriptionRepository::create(const BudgetSubscription &subscription)
{
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // If the insert below throws, the commit is not reached and the category is not kept
        // alone.
        ensureBudgetCategory(db, subscription.category(), _clock());
        const qint64 id = db.insert(u"budget_subscriptions"_s, subscription.toDatabaseMap());
        transaction.commit();
        // Only the id is added to the caller's record; nothing is read back.
        return subscription.copyWith({.id = id});
    });
}

BudgetSubscription SqliteBudgetSubscriptionRepository::update(const BudgetSubscription &edited,
                                                              const BudgetSubscription &opened)
{
    if (!edited.id())
        throw ArgumentError(u"Abonelik kimliği gerekli."_s);
    // Both must be the same record, since the merge takes every difference from `opened` as the
    // user's change. Checking here refuses a mismatch before the database is taken.
    if (opened.id() != edited.id())
        throw ArgumentError(u"The edited subscription is not the subscription that was opened."_s);
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        BudgetSubscription written =
            writeBudgetEdit(db, u"budget_subscriptions"_s, edited, opened, u"Abonelik bulunamadı."_s,
                            u"Abonelik başka yerde değişti. Güncel kaydı yeniden açın."_s, _clock());
        transaction.commit();
        return written;
    });
}

void SqliteBudgetSubscriptionRepository::deleteSubscription(qint64 subscriptionId)
{
    // A single statement needs no explicit transaction, and an id that is not stored passes
    // without an error.
    _database.exclusive(
        [&](SqlConnection &db) { db.execute(u"DELETE FROM budget_subscriptions WHERE id = ?"_s, {subscriptionId}); });
}

} // namespace orvel
