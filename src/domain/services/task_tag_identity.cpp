/*
 * Derives the strings by which tags and their links to tasks are matched: a folded comparison
 * name, and a hashed id for one task and tag pair. Blank input ends in an ArgumentError, so no key
 * is made from nothing. Grouping reads the normalized name each tag already carries and does not
 * fold names itself.
 */
#include "domain/services/task_tag_identity.h"

#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "core/utils/text.h"

#include <algorithm>

namespace orvel {

QString TaskTagIdentity::normalizeName(const QString &name)
{
    // Collapsing runs of ECMAScript white space after the Unicode trim leaves no blank at
    // either end, since the trimmed set covers the collapsed one.
    const QString collapsed = collapseWhitespace(trimUnicode(name));
    if (collapsed.isEmpty())
        throw ArgumentError(QStringLiteral("must not be blank"), QStringLiteral("name"), name);
    return collapsed.toLower();
}

QString TaskTagIdentity::_validateEndpoint(const QString &syncId, const QString &name)
{
    const QString trimmed = trimUnicode(syncId);
    if (trimmed.isEmpty())
        throw ArgumentError(QStringLiteral("must not be blank"), name, syncId);
    // Measured after the trim in UTF-16 units: 256 pass, 257 throw, and outer blanks do not count.
    if (trimmed.size() > kMaxSyncIdLength)
        throw ArgumentError(QStringLiteral("must be at most 256 characters"), name, syncId);
    return trimmed;
}

QString TaskTagIdentity::relationSyncId(const QString &taskSyncId, const QString &tagSyncId)
{
    const QString task = _validateEndpoint(taskSyncId, QStringLiteral("taskSyncId"));
    const QString tag = _validateEndpoint(tagSyncId, QStringLiteral("tagSyncId"));
    // The NUL marks where the task's id ends; without it "ab" with "c" and "a" with "bc" would
    // hash alike.
    const QString material = task + QChar(u'\0') + tag;
    return QStringLiteral("task-tag-link-v1:") + sha256Hex(material.toUtf8());
}

std::vector<TaskTagGroup> TaskTagIdentity::groupByNormalizedName(const std::vector<TaskTag> &tags)
{
    std::vector<TaskTagGroup> groups;
    for (const TaskTag &tag : tags) {
        // A linear search keeps the groups in order of first appearance, at a cost of tags times
        // distinct names.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const TaskTagGroup &g) { return g.normalizedName == tag.normalizedName(); });
        if (group == groups.end())
            groups.push_back({tag.normalizedName(), {tag}});
        else
            group->tags.push_back(tag);
    }
    return groups;
}

} // namespace orvel
