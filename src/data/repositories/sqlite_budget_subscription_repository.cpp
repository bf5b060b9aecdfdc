#include "data/repositories/sqlite_budget_subscription_repository.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "data/repositories/budget_category_storage.h"
#include "data/repositories/sql_row_update.h"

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
        ensureBudgetCategory(db, subscription.category(), _clock());
        const qint64 id = db.insert(u"budget_subscriptions"_s, subscription.toDatabaseMap());
        transaction.commit();
        return subscription.copyWith({.id = id});
    });
}

void SqliteBudgetSubscriptionRepository::update(const BudgetSubscription &subscription)
{
    if (!subscription.id())
        throw ArgumentError(u"Abonelik kimliği gerekli."_s);
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        ensureBudgetCategory(db, subscription.category(), _clock());
        updateRow(db, u"budget_subscriptions"_s, subscription.toDatabaseMap(), u"id = ?"_s, {*subscription.id()});
        // An edit of a subscription another device deleted would otherwise vanish without notice.
        if (db.changes() == 0)
            throw StateError(u"Abonelik bulunamadı."_s);
        transaction.commit();
    });
}

void SqliteBudgetSubscriptionRepository::deleteSubscription(qint64 subscriptionId)
{
    _database.exclusive(
        [&](SqlConnection &db) { db.execute(u"DELETE FROM budget_subscriptions WHERE id = ?"_s, {subscriptionId}); });
}

} // namespace orvel
