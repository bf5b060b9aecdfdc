/*
 * Builds a tag from raw input: the helpers clean the sync id and the name or throw, then the
 * constructor body checks the sort order and the times.
 */
#include "domain/models/task_tag.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QString requiredBounded(const QString &value)
{
    const QString trimmed = trimUnicode(value);
    if (trimmed.isEmpty())
        throw ArgumentError(u"must not be blank"_s, u"syncId"_s, value);
    // Measured after trimming, so 256 characters with spaces around them still pass.
    if (trimmed.size() > 256)
        throw ArgumentError(u"must be at most 256 characters"_s, u"syncId"_s, value);
    return trimmed;
}

QString displayNameOf(const QString &name)
{
    const QString collapsed = collapseWhitespace(trimUnicode(name));
    if (collapsed.isEmpty())
        throw ArgumentError(u"must not be blank"_s, u"displayName"_s, name);
    return collapsed;
}

} // namespace

// Members initialise in declaration order, so _displayName must stay declared before
// _normalizedName, which is computed from it.
TaskTag::TaskTag(const QString &syncId, const QString &name, double sortOrder, Instant createdAt, Instant updatedAt)
    : _syncId(requiredBounded(syncId)), _displayName(displayNameOf(name)),
      // Locale-independent on purpose: tags match the same way on every device.
      _normalizedName(_displayName.toLower()), _sortOrder(sortOrder), _createdAt(createdAt), _updatedAt(updatedAt)
{
    // NaN is refused here as well as both infinities.
    if (!std::isfinite(sortOrder))
        throw ArgumentError(u"must be finite"_s, u"sortOrder"_s, QString::number(sortOrder));
    // Equal times pass, as for a tag never updated.
    if (updatedAt.isBefore(createdAt))
        throw ArgumentError(u"must not precede createdAt"_s, u"updatedAt"_s, updatedAt.toIsoString());
}

} // namespace orvel
