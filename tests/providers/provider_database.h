#pragma once

#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/provider_test_support.h"
#include "data/planner_test_database.h"

#include <QStringList>

namespace orvel::testing {

// A fresh schema-91 database and a container bound to it, as start-up binds them.
struct ProviderDatabase {
    PlannerTestDatabase files;
    ProviderContainer container{{appDatabaseBinding(files.database())}};
};

// An invalidation as text: "name", "name(key)" for one member of a family keyed by an
// integer id, "+name" for a counter raised by one.
inline QString describe(const InvalidationRecord &record)
{
    if (record.action == InvalidationAction::bump)
        return u'+' + record.provider;
    if (!record.member)
        return record.provider;
    const qint64 *id = record.member->get<qint64>();
    return record.provider + u'(' + (id ? QString::number(*id) : QStringLiteral("?")) + u')';
}

// What `action` asks the container to invalidate, in order.
template <class Action>
QStringList invalidationsOf(ProviderContainer &container, Action &&action)
{
    QStringList seen;
    container.setInvalidationRecorder([&](const InvalidationRecord &record) { seen << describe(record); });
    action();
    container.setInvalidationRecorder({});
    return seen;
}

} // namespace orvel::testing
