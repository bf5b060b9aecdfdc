/*
 * Gives each widget call a provider container over a database that may stay open across a burst of
 * calls. A call starts with open() and ends with endCall(), which drops the container and, for the
 * last call waiting, the database.
 */
#include "mobile/channel/widget_database_session.h"

#include "core/database/schema/database_migrations.h"
#include "core/errors/errors.h"
#include "providers/core_providers.h"

namespace orvel {

std::unique_ptr<AppDatabase> widgetAppDatabase()
{
    return std::make_unique<AppDatabase>(DatabaseMigrations::schema(), false);
}

WidgetDatabaseSession::WidgetDatabaseSession(HeadlessWidgetDatabaseOwner::Factory factory, QString ownerLabel,
                                             QString missingDatabase, std::vector<ProviderBinding> bindings)
    : _owner(std::move(factory), std::move(ownerLabel)), _missingDatabase(std::move(missingDatabase)),
      _bindings(std::move(bindings))
{
}

ProviderContainer &WidgetDatabaseSession::open()
{
    _owner.open();
    AppDatabase *const database = _owner.database();
    if (!database)
        throw StateError(_missingDatabase);
    // Opening again within one call gives back the same container, so the values it has loaded are
    // kept until the call ends.
    if (!_container) {
        std::vector<ProviderBinding> bindings{appDatabaseBinding(*database)};
        bindings.insert(bindings.end(), _bindings.begin(), _bindings.end());
        _container = std::make_unique<ProviderContainer>(bindings);
    }
    return *_container;
}

void WidgetDatabaseSession::endCall(bool anotherWaits)
{
    if (!anotherWaits)
        return release();
    // With two calls waiting, the first ends here and keeps the database open; the second ends
    // through release().
    _container.reset();
}

void WidgetDatabaseSession::release()
{
    _container.reset();
    _owner.releaseIdle();
}

} // namespace orvel
