/*
 * Reads text that opens with names in angle brackets, as in "<ev> süt al", and resolves them to
 * categories, platforms and tags. While a name is still being typed, taskQuickAddQuery extracts it
 * and taskQuickAddTypedSuggestions ranks what fits. For closed names,
 * parseTaskQuickAddInputWithTags matches each one, uses the caller's selections where a name is
 * ambiguous or new, and returns target, tags, new tag names and title, or nothing if a part does
 * not fit. Both paths compare names through normalizeTargetText, so case, Turkish letters and runs
 * of whitespace make no difference.
 */
#include "features/tasks/quick_add/task_quick_add.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/task_tag.h"

#include <QStringView>
#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kMaxSuggestions = 6;
constexpr int kMaxSyncIdLength = 256;

// The leading tokens of a text and the trimmed rest after them.
struct LeadingQuickAddTokens {
    std::vector<QString> tokens;
    QString remainder;
};

bool isWhitespace(QChar unit) { return isEcmaWhitespace(unit.unicode()); }

qsizetype skipWhitespace(const QString &text, qsizetype at)
{
    while (at < text.size() && isWhitespace(text[at]))
        ++at;
    return at;
}

// Splits "<a> <b> rest" into the tokens a and b and the remainder "rest". A blank or unclosed
// token rejects the whole text, even when valid tokens stand before it.
std::optional<LeadingQuickAddTokens> leadingQuickAddTokens(const QString &input)
{
    const QString text = trimEcma(input);
    if (!text.startsWith(u'<'))
        return std::nullopt;
    LeadingQuickAddTokens split;
    qsizetype at = 0;
    while (true) {
        // `at` points at a '<' on every pass, so the search starts behind it. The next '>' ends
        // the token whatever lies between, so "<a<b>" holds the token "a<b".
        const qsizetype close = text.indexOf(u'>', at + 1);
        if (close < 0 || close == at + 1)
            return std::nullopt;
        QString token = trimEcma(text.mid(at + 1, close - at - 1));
        if (token.isEmpty())
            return std::nullopt;
        split.tokens.push_back(std::move(token));
        at = skipWhitespace(text, close + 1);
        if (at == text.size())
            return split;
        if (text[at] != u'<') {
            split.remainder = trimEcma(text.mid(at));
            return split;
        }
    }
}

QString decimal(qint64 id) { return QString::number(id); }

struct ScoredSuggestion {
    int score;
    TaskQuickAddSuggestion suggestion;
};

// After the score, the shorter label comes first, then label text, kind and id decide, so equal
// scores do not depend on the order of the input lists. The views in the tuple point into the two
// compared suggestions, which outlive the comparison.
bool rankedBefore(const ScoredSuggestion &a, const ScoredSuggestion &b)
{
    const auto key = [](const ScoredSuggestion &s) {
        return std::tuple(s.score, s.suggestion.label.size(), QStringView(s.suggestion.label),
                          static_cast<int>(s.suggestion.kind), QStringView(s.suggestion.id));
    };
    return key(a) < key(b);
}

// Categories and platforms that take part in matching, as suggestions with their names.
std::vector<TaskQuickAddSuggestion> targetCandidates(const std::vector<Category> &categories,
                                                     const std::vector<CreatorPlatform> &platforms)
{
    // An entry without an id could not be stored as a target and is left out. Numeric ids become
    // decimal text so that they fit the same field as the tags' sync ids.
    std::vector<TaskQuickAddSuggestion> candidates;
    for (const Category &category : categories)
        if (category.id() && !category.isDeleted())
            candidates.push_back({TaskQuickAddTargetKind::category, decimal(*category.id()), category.name()});
    for (const CreatorPlatform &platform : platforms)
        if (platform.id())
            candidates.push_back({TaskQuickAddTargetKind::platform, decimal(*platform.id()), platform.name()});
    return candidates;
}

TaskQuickAddSuggestion tagSuggestion(const TaskQuickAddTag &tag)
{
    return {TaskQuickAddTargetKind::tag, tag.identity(), tag.name};
}

// One edit changes a length by at most one, so prefixes one shorter, equal or one longer than the
// query are enough. For the query "mark", the name "merkez" passes because its prefix "merk" is
// one replacement away.
bool isPrefixWithinOneEdit(const QString &candidate, const QString &query)
{
    for (const qsizetype length : {query.size() - 1, query.size(), query.size() + 1})
        if (length >= 1 && length <= candidate.size() && detail::editDistance(candidate.left(length), query) <= 1)
            return true;
    return false;
}

} // namespace

// Suggestions, selections and duplicate checks use this trimmed form; comparing the raw syncId
// with them could miss a match.
QString TaskQuickAddTag::identity() const { return trimEcma(syncId); }

std::vector<QString> ParsedTaskQuickAddInputWithTags::tagSyncIds() const
{
    std::vector<QString> ids;
    for (const TaskQuickAddTag &tag : tags)
        ids.push_back(tag.identity());
    return ids;
}

// Id and label are both the trimmed name. The parser relies on that equality to recognise a
// request for a new tag.
TaskQuickAddSuggestion taskQuickAddCreateTagSuggestion(const QString &query)
{
    const QString name = trimEcma(query);
    return {TaskQuickAddTargetKind::createTag, name, name};
}

namespace detail {

// Builds the form in which names are compared, never the one shown: "  İŞ   Günü " becomes "is
// gunu".
QString normalizeTargetText(const QString &text)
{
    QString lowered;
    const QString trimmed = trimEcma(text);
    lowered.reserve(trimmed.size());
    // Going by code points and not by UTF-16 units keeps a letter stored as a surrogate pair
    // whole.
    for (const char32_t point : trimmed.toUcs4()) {
        // Qt keeps İ as it is; its simple lower-case mapping is a plain i.
        const char32_t lower = point == U'\u0130' ? U'i' : QChar::toLower(point);
        lowered.append(QString::fromUcs4(&lower, 1));
    }
    static const std::pair<char16_t, char16_t> kPlainLetters[] = {
        {u'ı', u'i'}, {u'ş', u's'}, {u'ğ', u'g'}, {u'ü', u'u'}, {u'ö', u'o'}, {u'ç', u'c'},
    };
    for (const auto &[from, to] : kPlainLetters)
        lowered.replace(QChar(from), QChar(to));
    QString collapsed;
    collapsed.reserve(lowered.size());
    for (qsizetype at = 0; at < lowered.size();) {
        if (isWhitespace(lowered[at])) {
            collapsed.append(u' ');
            at = skipWhitespace(lowered, at);
        } else {
            collapsed.append(lowered[at++]);
        }
    }
    return collapsed;
}

// Lower is better: 0 for the same name, 10 plus the missing length for a prefix, 100 or 200 plus
// the position for a word start or a hit inside, 300 for a near miss. "is" against "is gunu" gives
// 7 - 2 + 10 = 15. `n` must already be normalised; `name` is normalised here. An empty `n` gives
// each name 50, so all of them stay in the running.
std::optional<int> targetMatchScore(const QString &name, const QString &n)
{
    if (n.isEmpty())
        return 50;
    const QString m = normalizeTargetText(name);
    if (m == n)
        return 0;
    if (m.startsWith(n))
        return int(m.size() - n.size() + 10);
    const QStringList words = m.split(u' ');
    if (std::any_of(words.begin(), words.end(), [&](const QString &word) { return word.startsWith(n); }))
        return int(m.indexOf(n) + 100);
    if (const qsizetype at = m.indexOf(n); at >= 0)
        return int(at + 200);
    // In a query of one to three letters a single edit is a large share of the word, so near
    // misses are tried from four letters on.
    if (n.size() < 4)
        return std::nullopt;
    if (isPrefixWithinOneEdit(m, n))
        return 300;
    // The whole name was tried above because a query with a space can span words; here a near miss
    // may also start at a later word.
    for (const QString &word : words)
        if (isPrefixWithinOneEdit(word, n))
            return 300;
    return std::nullopt;
}

// Counts the insertions, deletions and replacements between a and b with two rows instead of a
// full table. Row i holds the distances from the first i units of a to each prefix of b, and the
// last cell of the final row is the answer.
int editDistance(const QString &a, const QString &b)
{
    std::vector<int> previous(b.size() + 1);
    std::vector<int> current(b.size() + 1);
    // Reaching the first j units of b from nothing takes j insertions; with an empty a this row is
    // already the result.
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j)
            current[j] = std::min({current[j - 1] + 1, previous[j] + 1,
                                   previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        // The finished row becomes `previous`, which is why the result is read from there after
        // the loop.
        std::swap(previous, current);
    }
    return previous[b.size()];
}

} // namespace detail

// Succeeds as a whole or returns nothing. Selections are looked up by the position of the token,
// counted from 0, so they have to belong to this input.
std::optional<ParsedTaskQuickAddInputWithTags>
parseTaskQuickAddInputWithTags(const QString &input, const std::vector<Category> &categories,
                               const std::vector<CreatorPlatform> &platforms, const TaskQuickAddSelections &selections,
                               const std::vector<TaskQuickAddTag> &tags)
{
    const std::optional<LeadingQuickAddTokens> split = leadingQuickAddTokens(input);
    if (!split || split->tokens.empty())
        return std::nullopt;
    const std::vector<TaskQuickAddSuggestion> targets = targetCandidates(categories, platforms);

    ParsedTaskQuickAddInputWithTags parsed;
    for (int index = 0; index < int(split->tokens.size()); ++index) {
        const QString n = detail::normalizeTargetText(split->tokens[index]);
        std::vector<TaskQuickAddSuggestion> matches;
        for (const TaskQuickAddSuggestion &target : targets)
            if (detail::normalizeTargetText(target.label) == n)
                matches.push_back(target);
        for (const TaskQuickAddTag &tag : tags)
            if (detail::normalizeTargetText(tag.name) == n)
                matches.push_back(tagSuggestion(tag));

        TaskQuickAddSuggestion pick;
        // A selection takes precedence but is still checked against the matches below, so one that
        // no longer fits the token fails the parse. Without a selection the name must match
        // exactly once.
        if (const auto selected = selections.find(index); selected != selections.end())
            pick = selected->second;
        else if (matches.size() == 1)
            pick = matches.front();
        else
            return std::nullopt;

        const QString label = trimEcma(pick.label);
        // A new tag counts only if its name still normalises to this token. Otherwise it falls
        // through to the check below, where no match has the kind createTag, and the parse fails.
        if (pick.kind == TaskQuickAddTargetKind::createTag && !label.isEmpty() && trimEcma(pick.id) == label &&
            detail::normalizeTargetText(pick.label) == n) {
            if (!matches.empty())
                return std::nullopt; // a name that exists is never created again
            if (std::find(parsed.newTagNames.begin(), parsed.newTagNames.end(), label) == parsed.newTagNames.end())
                parsed.newTagNames.push_back(label);
            continue;
        }
        const bool fits = std::any_of(matches.begin(), matches.end(), [&](const TaskQuickAddSuggestion &match) {
            return match.kind == pick.kind && match.id == pick.id;
        });
        if (!fits)
            return std::nullopt;
        if (pick.kind == TaskQuickAddTargetKind::tag) {
            const bool chosen = std::any_of(parsed.tags.begin(), parsed.tags.end(),
                                            [&](const TaskQuickAddTag &tag) { return tag.identity() == pick.id; });
            // The tag is found for certain: the pick is among the matches, and matches of this
            // kind were built from `tags`. A tag named twice is kept once.
            if (!chosen)
                parsed.tags.push_back(*std::find_if(tags.begin(), tags.end(), [&](const TaskQuickAddTag &tag) {
                    return tag.identity() == pick.id;
                }));
            continue;
        }
        // Unlike a repeated tag, a second category or platform token rejects the input even if it
        // names the same one.
        if (parsed.target)
            return std::nullopt; // at most one category or platform
        const auto target = std::find_if(targets.begin(), targets.end(), [&](const TaskQuickAddSuggestion &candidate) {
            return candidate.kind == pick.kind && candidate.id == pick.id;
        });
        // Kind, id and label come from the current candidate, so an outdated label in a selection
        // is not passed on. The id was written by decimal() and reads back unchanged.
        parsed.target = TaskQuickAddTarget{target->kind, target->id.toLongLong(), target->label};
    }
    // Names alone make no task: "<ev>" with nothing after it is rejected.
    if (split->remainder.isEmpty())
        return std::nullopt;
    parsed.title = split->remainder;
    return parsed;
}

// Returns what is typed after the last unclosed '<'. "<ev> <al" gives "al" and a lone "<" gives an
// empty query, while "<ev>" gives nothing because no name is open.
std::optional<QString> taskQuickAddQuery(const QString &text)
{
    qsizetype at = skipWhitespace(text, 0);
    if (at == text.size() || text[at] != u'<')
        return std::nullopt;
    while (true) {
        // Plain text after a closed token means the title has begun, and nothing more is
        // suggested.
        if (text[at] != u'<')
            return std::nullopt;
        const qsizetype close = text.indexOf(u'>', at + 1);
        if (close < 0)
            return text.mid(skipWhitespace(text, at + 1));
        at = skipWhitespace(text, close + 1);
        if (at == text.size())
            return std::nullopt;
    }
}

std::vector<TaskQuickAddSuggestion> taskQuickAddTypedSuggestions(const QString &text,
                                                                 const std::vector<Category> &categories,
                                                                 const std::vector<CreatorPlatform> &platforms,
                                                                 const std::vector<TaskQuickAddTag> &tags)
{
    const std::optional<QString> query = taskQuickAddQuery(text);
    if (!query)
        return {};
    const QString n = detail::normalizeTargetText(*query);

    std::vector<ScoredSuggestion> ranked;
    // Set when some name equals the query in normalised form. Creating a tag is then not offered,
    // in line with the parser, which refuses to create an existing name.
    bool exactName = false;
    const auto consider = [&](const TaskQuickAddSuggestion &suggestion) {
        exactName = exactName || detail::normalizeTargetText(suggestion.label) == n;
        if (const std::optional<int> score = detail::targetMatchScore(suggestion.label, n))
            ranked.push_back({*score, suggestion});
    };
    for (const TaskQuickAddSuggestion &target : targetCandidates(categories, platforms))
        consider(target);
    std::vector<QString> seen;
    // Entries that share an identity are offered once, with the name of the first.
    for (const TaskQuickAddTag &tag : tags) {
        if (std::find(seen.begin(), seen.end(), tag.identity()) != seen.end())
            continue;
        seen.push_back(tag.identity());
        consider(tagSuggestion(tag));
    }
    // 400 places the offer to create a tag behind near misses, which score 300.
    if (!n.isEmpty() && !exactName)
        ranked.push_back({400, taskQuickAddCreateTagSuggestion(*query)});

    std::stable_sort(ranked.begin(), ranked.end(), rankedBefore);
    std::vector<TaskQuickAddSuggestion> suggestions;
    for (const ScoredSuggestion &entry : ranked) {
        // The cut comes after sorting, so the six best ranked remain. The offer to create a tag is
        // lost when six entries rank before it.
        if (int(suggestions.size()) == kMaxSuggestions)
            break;
        suggestions.push_back(entry.suggestion);
    }
    return suggestions;
}

// Returns the trimmed value, or throws ArgumentError if it is blank or, after trimming, longer
// than maxLength. Without a maxLength the length is not checked.
QString requiredQuickAddValue(const QString &value, const QString &name, std::optional<int> maxLength)
{
    const QString trimmed = trimEcma(value);
    if (trimmed.isEmpty() || (maxLength && trimmed.size() > *maxLength))
        throw ArgumentError(u"must be a non-blank bounded value"_s, name, value);
    return trimmed;
}

// Turns the ArgumentError of a blank name or a blank or overlong sync id into an empty result, so
// the caller can skip one unusable tag. 256 units are accepted for the sync id, 257 are not.
std::optional<TaskQuickAddTag> quickAddTagFrom(const TaskTag &tag)
{
    try {
        return TaskQuickAddTag{requiredQuickAddValue(tag.syncId(), u"syncId"_s, kMaxSyncIdLength),
                               requiredQuickAddValue(tag.displayName(), u"name"_s)};
    } catch (const ArgumentError &) {
        return std::nullopt;
    }
}

// Unusable tags are dropped without notice and the others keep their order.
std::vector<TaskQuickAddTag> quickAddTagsFrom(const std::vector<TaskTag> &tags)
{
    std::vector<TaskQuickAddTag> usable;
    for (const TaskTag &tag : tags)
        if (std::optional<TaskQuickAddTag> quickAddTag = quickAddTagFrom(tag))
            usable.push_back(std::move(*quickAddTag));
    return usable;
}

} // namespace orvel
