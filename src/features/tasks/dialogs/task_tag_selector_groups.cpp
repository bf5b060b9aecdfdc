/*
 * Turns the flat tag list and the ticked ids into the groups that the selector draws, without
 * touching any widget. Tags are grouped by normalised name, each group gets its rows, title and
 * subtitle, and the groups are sorted last. Each group must hold at least one tag, since its first
 * one is read unchecked.
 */
#include "features/tasks/dialogs/task_tag_selector_groups.h"

#include "domain/services/task_tag_identity.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel::detail {

QString taskTagCopyTitle(int position, const TaskTag &tag)
{
    return u"Kopya "_s + QString::number(position) + u": "_s + tag.displayName();
}

std::vector<TaskTagGroupView> taskTagGroupViews(const std::vector<TaskTag> &tags, const std::set<QString> &selected)
{
    std::vector<TaskTagGroupView> views;
    for (const TaskTagGroup &group : TaskTagIdentity::groupByNormalizedName(tags)) {
        TaskTagGroupView view{group.normalizedName, group.tags.front().displayName(), {}, group.tags, {}};
        // Sorting works on a copy because view.tags has to keep list order. view.duplicates() is
        // already valid here, as the tags were set when the view was made.
        std::vector<TaskTag> rows = group.tags;
        std::sort(rows.begin(), rows.end(), [](const TaskTag &a, const TaskTag &b) {
            return a.sortOrder() != b.sortOrder() ? a.sortOrder() < b.sortOrder() : a.syncId() < b.syncId();
        });
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TaskTag &tag = rows[i];
            view.options.push_back({tag.syncId(),
                                    view.duplicates() ? taskTagCopyTitle(int(i) + 1, tag) : tag.displayName(),
                                    selected.count(tag.syncId()) > 0});
        }
        // Two tags under "ev" give "2 kopya bulundu · ev", ticked or not; a single one gives
        // "Seçildi · ev" when ticked and "ev" otherwise.
        if (view.duplicates())
            view.subtitle = QString::number(rows.size()) + u" kopya bulundu · "_s + view.normalizedName;
        else if (view.options.front().selected)
            view.subtitle = u"Seçildi · "_s + view.normalizedName;
        else
            view.subtitle = view.normalizedName;
        views.push_back(std::move(view));
    }
    std::sort(views.begin(), views.end(),
              [](const TaskTagGroupView &a, const TaskTagGroupView &b) { return a.normalizedName < b.normalizedName; });
    return views;
}

} // namespace orvel::detail
