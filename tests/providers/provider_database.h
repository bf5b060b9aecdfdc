#pragma once

#include "providers/container/provider_container.h"
#include "providers/container/provider_registry.h"
#include "providers/core_providers.h"
#include "providers/provider_test_support.h"
#include "data/planner_test_database.h"

#include <QStringList>
#include <algorithm>
#include <string_view>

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

// A provider of the program.
inline bool isKnownProvider(const QString &name)
{
    const QByteArray latin1 = name.toLatin1();
    return ProviderRegistry::find(std::string_view(latin1.constData(), std::size_t(latin1.size()))) != nullptr;
}

// What `action` asks the container to invalidate, in order. Each provider it names must be
// a provider of the program or declared ahead in the table.
template <class Action>
QStringList invalidationsOf(ProviderContainer &container, Action &&action)
{
    QStringList seen;
    container.setInvalidationRecorder([&](const InvalidationRecord &record) {
        EXPECT_TRUE(isKnownProvider(record.provider))
            << record.provider.toStdString() << " is neither a provider of the program nor declared ahead";
        seen << describe(record);
    });
    action();
    container.setInvalidationRecorder({});
    return seen;
}

} // namespace orvel::testing
