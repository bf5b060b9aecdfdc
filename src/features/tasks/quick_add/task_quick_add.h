#pragma once

#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace orvel {

class Category;
class CreatorPlatform;
class TaskTag;

// The grammar of the tasks page's quick-add line «<İş> <acil> Raporu bitir»: leading tokens in
// angle brackets name a category or platform, existing tags or new tags; the rest is the title.
// Pure functions: the caller hands in the lists and the user's picks. Lengths and positions
// count UTF-16 code units.

// The order is the last tie-break of the suggestions.
enum class TaskQuickAddTargetKind { category, platform, tag, createTag };

// What a category or platform token resolves to.
struct TaskQuickAddTarget {
    TaskQuickAddTargetKind kind = TaskQuickAddTargetKind::category;
    qint64 id = 0;
    QString name{};
    bool operator==(const TaskQuickAddTarget &) const = default;
};

// One existing tag as the grammar sees it; two tags are one when their identities match.
struct TaskQuickAddTag {
    QString syncId{};
    QString name{};
    QString identity() const;
    bool operator==(const TaskQuickAddTag &) const = default;
};

// One choice offered for the token being typed, and what the field records as the pick of a
// token. The offer to create a tag has kind createTag, with the typed query as id and label.
struct TaskQuickAddSuggestion {
    TaskQuickAddTargetKind kind = TaskQuickAddTargetKind::category;
    QString id{}; // a category's or platform's id in decimal, a tag's identity, or the new tag's name
    QString label{};
    bool operator==(const TaskQuickAddSuggestion &) const = default;
};
TaskQuickAddSuggestion taskQuickAddCreateTagSuggestion(const QString &query);

// The user's picks, by the 0-based index of the token among the leading tokens.
using TaskQuickAddSelections = std::map<int, TaskQuickAddSuggestion>;

struct ParsedTaskQuickAddInputWithTags {
    std::optional<TaskQuickAddTarget> target{};
    std::vector<TaskQuickAddTag> tags{}; // distinct by identity, in token order
    std::vector<QString> newTagNames{};  // trimmed, without exact repeats, in token order
    QString title{};                     // never empty
    std::vector<QString> tagSyncIds() const;
    bool operator==(const ParsedTaskQuickAddInputWithTags &) const = default;
};

// Nothing when the text has no leading tokens or a token cannot be resolved.
std::optional<ParsedTaskQuickAddInputWithTags>
parseTaskQuickAddInputWithTags(const QString &input, const std::vector<Category> &categories,
                               const std::vector<CreatorPlatform> &platforms, const TaskQuickAddSelections &selections,
                               const std::vector<TaskQuickAddTag> &tags);

// The query inside an unclosed leading token (possibly empty), or nothing once the tokens are
// closed or the title has begun.
std::optional<QString> taskQuickAddQuery(const QString &text);

// At most six suggestions for the token being typed, best first; none without a query.
std::vector<TaskQuickAddSuggestion> taskQuickAddTypedSuggestions(const QString &text,
                                                                 const std::vector<Category> &categories,
                                                                 const std::vector<CreatorPlatform> &platforms,
                                                                 const std::vector<TaskQuickAddTag> &tags);

// The tag as the grammar takes it, or nothing when its sync id is blank or longer than 256
// units or its name is blank: such a tag cannot be named in a quick-add line.
std::optional<TaskQuickAddTag> quickAddTagFrom(const TaskTag &tag);
std::vector<TaskQuickAddTag> quickAddTagsFrom(const std::vector<TaskTag> &tags);

// The trimmed value; throws an argument error under `name` when it is blank or longer than
// `maxLength`.
QString requiredQuickAddValue(const QString &value, const QString &name, std::optional<int> maxLength = std::nullopt);

namespace detail {

// The folding all matching here uses: trimmed, simple lower case, ı ş ğ ü ö ç to their plain
// letters, runs of whitespace to one blank. «  İŞ   Günlüğü » and «is gunlugu» fold alike.
QString normalizeTargetText(const QString &text);
// Lower is better; nothing when the name does not match the normalised query.
std::optional<int> targetMatchScore(const QString &name, const QString &normalizedQuery);
// Levenshtein distance over UTF-16 code units.
int editDistance(const QString &a, const QString &b);

} // namespace detail

} // namespace orvel
