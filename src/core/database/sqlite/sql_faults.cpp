/*
 * Keeps armed test faults in one process-wide registry, each keyed by the number of its SqlCall
 * written as text. The layer's checks ask armed() first and only then build that key and take a
 * fault for the call and its subject.
 */
#include "core/database/sqlite/sql_faults.h"

#include "core/utils/fault_registry.h"

namespace orvel {
namespace {

FaultRegistry &sqlFaults()
{
    static FaultRegistry registry;
    return registry;
}

QString pointOf(SqlCall call)
{
    return QString::number(static_cast<int>(call));
}

} // namespace

void SqlFaults::failNext(SqlCall call, int count, const QString &match, int skip)
{
    // The close fault matters only for SqlCall::close, as shouldFail() looks no further than
    // whether a fault was taken.
    sqlFaults().arm({pointOf(call), match, static_cast<int>(SqlCloseFault::failKeepingHandle),
                     count, skip});
}

void SqlFaults::failNextClose(SqlCloseFault fault, int count, const QString &match)
{
    sqlFaults().arm({pointOf(SqlCall::close), match, static_cast<int>(fault), count, 0});
}

void SqlFaults::clear()
{
    sqlFaults().clear();
}

bool SqlFaults::shouldFail(SqlCall call, const QString &subject)
{
    // Asked several times by every statement: nothing is built unless a fault is armed.
    return sqlFaults().armed() && sqlFaults().take(pointOf(call), subject).has_value();
}

// `fault` is written only when the result is true.
bool SqlFaults::takeCloseFault(const QString &path, SqlCloseFault &fault)
{
    if (!sqlFaults().armed())
        return false;
    const auto taken = sqlFaults().take(pointOf(SqlCall::close), path);
    if (taken)
        fault = static_cast<SqlCloseFault>(*taken);
    return taken.has_value();
}

} // namespace orvel
