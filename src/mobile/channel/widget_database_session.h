#pragma once

#include "core/database/handle/headless_widget_database_owner.h"
#include "providers/container/provider_container.h"

#include <QString>
#include <memory>
#include <vector>

namespace orvel {

// What a widget entry opens: the program's database file with its schema, without the
// single-instance claim of the desktop window, which may be running beside it.
std::unique_ptr<AppDatabase> widgetAppDatabase();

// The database of the calls of a headless widget host: opened through the host's owner, with a
// private provider container for each call bound to it, so no provider value survives from one
// call to the next. Calls that wait together share the opening; the last lets it go.
class WidgetDatabaseSession {
public:
    // `missingDatabase`: the state error's text when the owner publishes no database;
    // `bindings`: what every container binds beside the database (the program's keyring).
    WidgetDatabaseSession(HeadlessWidgetDatabaseOwner::Factory factory, QString ownerLabel, QString missingDatabase,
                          std::vector<ProviderBinding> bindings = {});

    // Opens the database unless it is open and gives the call's container bound to it.
    ProviderContainer &open();
    // Ends a call: its container goes, and the database too unless `anotherWaits`.
    void endCall(bool anotherWaits);
    // Disposes the container, then closes the database and releases the owner lease. The
    // container goes first: its values hold the database, which the owner destroys. A failed
    // release is thrown, and the owner retries it before its next opening.
    void release();

private:
    HeadlessWidgetDatabaseOwner _owner;
    QString _missingDatabase;
    std::vector<ProviderBinding> _bindings;
    std::unique_ptr<ProviderContainer> _container;
};

} // namespace orvel
