/*
 * Compares values about to be written with the stored ones, the row check calling the value check
 * column by column until one differs.
 */
#include "data/repositories/database_value_equality.h"

namespace orvel {
namespace {

bool isNumber(const SqlValue &value) { return value.isInteger() || value.isReal(); }

} // namespace

bool databaseValueEquals(const SqlValue &stored, const SqlValue &wanted)
{
    if (isNumber(stored) && isNumber(wanted)) {
        // Two integers skip the real comparison, which could call different values above 2^53
        // equal.
        if (stored.isInteger() && wanted.isInteger())
            return stored.toInteger() == wanted.toInteger();
        return stored.toReal() == wanted.toReal();
    }
    return stored == wanted;
}

bool databaseValuesEqual(const SqlRow &stored, const SqlRow &wanted)
{
    for (const auto &[column, value] : wanted.entries())
        if (!databaseValueEquals(stored.value(column), value))
            return false;
    return true;
}

} // namespace orvel
