#pragma once

#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"

#include <QString>
#include <Qt>
#include <optional>
#include <vector>

namespace orvel::detail {

// One line of the category tree as the recurrence editor's assignment menu shows it.
struct CategoryAssignmentRow {
    Category category;
    int depth = 0; // 0 for a top-level category
};

// The categories that have an id and are not deleted (the first of two with one id wins), each
// before its children; a category whose parent is not taken counts as top level, and the members
// of a cycle of parents follow the tree, the first of a cycle in list order at depth 0.
std::vector<CategoryAssignmentRow> flattenCategoryRows(const std::vector<Category> &categories);

// A decimal integer, optionally signed; none for any other text.
std::optional<qint64> parseRecurrenceDecimal(const QString &text);

// Whether `key` ("none", "category:<id>", "platform:<id>") names an offered, not deleted
// category, an offered platform, or is "none".
bool assignmentExists(const QString &key, const std::vector<Category> &categories,
                      const std::vector<CreatorPlatform> &platforms);

// One item of the assignment drop-down. Headers cannot be picked.
struct RecurrenceAssignmentItem {
    QString value;
    QString text;
    QString key{}; // the item's view key, empty for none
    int indent = 0; // logical pixels before the text
    bool header = false;
    bool operator==(const RecurrenceAssignmentItem &) const = default;
};

// Where the drop-down's model keeps an item's view key and its indent; the value is the item data.
constexpr int kRecurrenceAssignmentKeyRole = Qt::UserRole + 1;
constexpr int kRecurrenceAssignmentIndentRole = Qt::UserRole + 2;

// "Atama yok", the category tree under "Kategoriler" and the platforms with an id under
// "Platformlar". A current key that names nothing offered keeps an item of its own, so the menu
// always holds exactly one item whose value is `currentKey`.
std::vector<RecurrenceAssignmentItem> recurrenceAssignmentItems(const std::vector<Category> &categories,
                                                                const std::vector<CreatorPlatform> &platforms,
                                                                const QString &currentKey);

} // namespace orvel::detail
