/*
 * Turns flat lists of categories and platforms into the rows of one drop-down, where a string key
 * such as "category:7" stands for a choice. Categories are first filtered and ordered into a tree,
 * then written out as indented items under a header, with the platforms after them. The same key
 * format is parsed back to tell whether the current choice is still on offer; if it is not, it
 * gets a row of its own. The functions share no state and work only on their arguments.
 */
#include "features/tasks/recurrence/task_recurrence_editor_assignment.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace orvel::detail {
namespace {

constexpr int kRecurrenceAssignmentBaseIndent = 16;
constexpr int kRecurrenceAssignmentDepthIndent = 22;
const QString kRecurrenceMissingText = u"Mevcut atama (artık listede değil)"_s;

} // namespace

// Empty text and values outside 64 bits leave `ok` false and so give no number instead of 0.
std::optional<qint64> parseRecurrenceDecimal(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::vector<CategoryAssignmentRow> flattenCategoryRows(const std::vector<Category> &categories)
{
    // These pointers refer into `categories` and are used only during this call; the rows returned
    // hold copies.
    std::vector<const Category *> taken;
    std::set<qint64> takenIds;
    // The insert comes last in the condition, so an id is claimed only by a category that
    // qualifies. A deleted category therefore does not block a later live one with the same id.
    for (const Category &category : categories)
        if (category.id() && !category.isDeleted() && takenIds.insert(*category.id()).second)
            taken.push_back(&category);

    std::vector<const Category *> topLevel;
    std::map<qint64, std::vector<const Category *>> children;
    // This needs its own pass, because `takenIds` must be complete before a parent is looked up. A
    // child listed before its parent is still placed under it.
    for (const Category *category : taken) {
        const std::optional<qint64> &parent = category->parentId();
        if (parent && takenIds.count(*parent))
            children[*parent].push_back(category);
        else
            topLevel.push_back(category);
    }

    std::vector<CategoryAssignmentRow> rows;
    std::set<qint64> visited;
    // Depth-first, so each category is followed directly by its descendants. The `visited` check
    // ends the recursion when parents form a cycle. `children[...]` may add an empty list for a
    // leaf while an outer call is still looping over another list; that is fine, since inserting
    // into a std::map leaves references to its other entries valid.
    const std::function<void(const Category *, int)> visit = [&](const Category *category, int depth) {
        if (!visited.insert(*category->id()).second)
            return;
        rows.push_back({*category, depth});
        for (const Category *child : children[*category->id()])
            visit(child, depth + 1);
    };
    // The real roots go first, so the pass after this one finds the whole tree visited and adds
    // only what is left. If 3 and 4 name each other as parent and 3 is listed first, neither is a
    // root, and that pass gives 3 at depth 0 and 4 at depth 1.
    for (const Category *category : topLevel)
        visit(category, 0);
    // Only the members of a cycle of parents (and what hangs below them) are left unvisited.
    for (const Category *category : taken)
        visit(category, 0);
    return rows;
}

bool assignmentExists(const QString &key, const std::vector<Category> &categories,
                      const std::vector<CreatorPlatform> &platforms)
{
    const QStringList parts = key.split(u':');
    // "none" has no colon and ends here, as does any key with two colons or more.
    if (parts.size() != 2)
        return key == u"none"_s;
    const std::optional<qint64> id = parseRecurrenceDecimal(parts[1]);
    if (!id)
        return false;
    // `id` holds a value at this point, so a category without an id cannot match.
    if (parts[0] == u"category"_s)
        return std::any_of(categories.begin(), categories.end(),
                           [&](const Category &c) { return c.id() == id && !c.isDeleted(); });
    if (parts[0] == u"platform"_s)
        return std::any_of(platforms.begin(), platforms.end(), [&](const CreatorPlatform &p) { return p.id() == id; });
    return false;
}

std::vector<RecurrenceAssignmentItem> recurrenceAssignmentItems(const std::vector<Category> &categories,
                                                                const std::vector<CreatorPlatform> &platforms,
                                                                const QString &currentKey)
{
    const bool missing = currentKey != u"none"_s && !assignmentExists(currentKey, categories, platforms);
    const QString kind = currentKey.section(u':', 0, 0);
    const bool missingCategory = missing && kind == u"category"_s;
    const bool missingPlatform = missing && kind == u"platform"_s;

    std::vector<RecurrenceAssignmentItem> items{{u"none"_s, u"Atama yok"_s}};
    // A lost key of neither known kind has no section to go in, so it follows directly after the
    // "none" item.
    if (missing && !missingCategory && !missingPlatform)
        items.push_back({currentKey, kRecurrenceMissingText});

    const std::vector<CategoryAssignmentRow> rows = flattenCategoryRows(categories);
    // A lost category brings up the header even when no category is left to list, so its row does
    // not stand without a section.
    if (!rows.empty() || missingCategory) {
        items.push_back({u"__recurrence_categories__"_s, u"Kategoriler"_s, {}, 0, true});
        if (missingCategory)
            items.push_back({currentKey, kRecurrenceMissingText, u"recurrence-assignment-category-missing"_s,
                             kRecurrenceAssignmentBaseIndent});
        for (const CategoryAssignmentRow &row : rows) {
            const QString id = QString::number(*row.category.id());
            // The base indent sets rows in from their header, and each level adds a step: depth 2
            // gives 2 * 22 + 16 = 60.
            items.push_back({u"category:"_s + id, u"Kategori · "_s + row.category.name(),
                             u"recurrence-assignment-category-"_s + id,
                             row.depth * kRecurrenceAssignmentDepthIndent + kRecurrenceAssignmentBaseIndent});
        }
    }

    // A platform without an id cannot form a key, so it neither brings up the header nor gets a
    // row.
    const bool anyPlatform =
        std::any_of(platforms.begin(), platforms.end(), [](const CreatorPlatform &p) { return p.id().has_value(); });
    if (anyPlatform || missingPlatform) {
        items.push_back({u"__recurrence_platforms__"_s, u"Platformlar"_s, {}, 0, true});
        if (missingPlatform)
            items.push_back({currentKey, kRecurrenceMissingText, u"recurrence-assignment-platform-missing"_s,
                             kRecurrenceAssignmentBaseIndent});
        for (const CreatorPlatform &platform : platforms) {
            if (!platform.id())
                continue;
            const QString id = QString::number(*platform.id());
            items.push_back({u"platform:"_s + id, u"Platform · "_s + platform.name(),
                             u"recurrence-assignment-platform-"_s + id, kRecurrenceAssignmentBaseIndent});
        }
    }
    return items;
}

} // namespace orvel::detail
