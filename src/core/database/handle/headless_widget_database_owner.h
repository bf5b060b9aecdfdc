#pragma once

#include "core/database/handle/app_database.h"

#include <functional>
#include <memory>

namespace orvel {

// Opens a database for one burst of work of a home-screen widget host and lets it
// go when the host is idle.
class HeadlessWidgetDatabaseOwner {
public:
    using Factory = std::function<std::unique_ptr<AppDatabase>()>;

    HeadlessWidgetDatabaseOwner(Factory factory, QString label);

    // The writer connection of the owned database, made and opened on first use.
    std::shared_ptr<SqlConnection> open();
    // Closes the owned database.
    void releaseIdle();

    const QString &label() const { return _label; }
    AppDatabase *database() const { return _database.get(); }
    bool releasePending() const { return _releasePending; }

private:
    Factory _factory;
    QString _label;
    std::unique_ptr<AppDatabase> _database;
    bool _releasePending = false;
};

} // namespace orvel
