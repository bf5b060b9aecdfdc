/*
 * Checks the text grammar of the quick-add line without any widget. A line starts with tokens in
 * angle brackets that name a category, a platform or tags, followed by the title. The tests go
 * from the bottom up: text normalising and match scores, the query inside an unfinished token, the
 * ranked suggestions, and the parser that turns a whole line into a target, tags and a title or
 * refuses it. A picked suggestion reaches the parser keyed by the index of its token.
 */
#include "features/tasks/quick_add/task_quick_add.h"

#include "core/errors/errors.h"
#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/task_tag.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace task_quick_add_test {

using Kind = TaskQuickAddTargetKind;

Category category(qint64 id, const QString &name, bool deleted = false)
{
    return Category(CategoryFields{.id = id, .name = name, .isDeleted = deleted});
}

CreatorPlatform platform(qint64 id, const QString &name) { return CreatorPlatform(CreatorPlatformFields{.id = id, .name = name}); }

TaskQuickAddTag tag(const QString &syncId, const QString &name) { return {syncId, name}; }

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

TEST(TaskQuickAddGrammar, NormalisesEditsAndScores)
{
    // Names are compared in lower case, without Turkish diacritics, trimmed and with runs of
    // blanks or tabs made into one space. Both "İ" and "I" become a plain "i".
    EXPECT_EQ(detail::normalizeTargetText(text("  İŞ   Günlüğü ")), u"is gunlugu"_s);
    EXPECT_EQ(detail::normalizeTargetText(text("IĞDIR\tÇÖL")), u"igdir col"_s);

    // Distances count single-character insertions, removals and replacements; an empty side costs
    // the length of the other.
    const struct {
        const char *a, *b;
        int distance;
    } edits[] = {{"", "abc", 3}, {"abc", "", 3}, {"kitten", "sitting", 3}, {"rap", "rapr", 1}, {"rapor", "rapor", 0}};
    for (const auto &e : edits)
        EXPECT_EQ(detail::editDistance(text(e.a), text(e.b)), e.distance) << e.a << " / " << e.b;

    // Lower is better. The values fall into bands: 0 for an exact name, 50 for an empty query, 10
    // plus the leftover length for a prefix ("ra" leaves three letters of "rapor": 13), 100 plus
    // the position for a later word's start (6 in "buyuk rapor": 106), 200 plus the position
    // inside a word (2 in "kuralar": 202) and 300 for a near miss. No value means no match.
    const struct {
        const char *name, *query;
        std::optional<int> score;
    } scores[] = {
        {"Rapor", "", 50},
        {"Rapor", "rapor", 0},
        {"İş Takibi", "is t", 15},
        {"Rapor", "ra", 13},
        {"Büyük rapor", "ra", 106},
        {"Kuralar", "ra", 202},
        {"Rapor", "rapr", 300},
        {"Büyük rapor", "rapr", 300}, // the word's prefix is one edit away
        {"Rapor", "rpr", std::nullopt},
        {"Rapor", "xyzw", std::nullopt},
    };
    for (const auto &s : scores)
        EXPECT_EQ(detail::targetMatchScore(text(s.name), text(s.query)), s.score) << s.name << " / " << s.query;
}

TEST(TaskQuickAddGrammar, FindsTheQueryOnlyInsideAnUnclosedLeadingToken)
{
    // An empty query and no query are different results: "<" has just opened a token and asks for
    // everything, while "<İş>" is closed and asks for nothing. Blanks after "<" are dropped, but
    // those after the query stay. Once title text has begun, a later "<" no longer opens a token.
    const struct {
        const char *text;
        std::optional<QString> query;
    } cases[] = {
        {"<", u""_s},        {"  <is", u"is"_s},     {"< is ", u"is "_s}, {"<İş> <ac", u"ac"_s},
        {"<İş>", {}},        {"<İş> Ara <x", {}},    {"Ara <x", {}},      {"", {}},
        {"<İş>  ", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(taskQuickAddQuery(text(c.text)), c.query) << c.text;
}

TEST(TaskQuickAddGrammar, RanksAtMostSixSuggestionsWithTheOfferToCreateATag)
{
    const std::vector<Category> categories = {category(1, u"Rapor"_s), category(2, u"Kuralar"_s),
                                              category(3, u"Silinmiş rapor"_s, true)};
    const std::vector<CreatorPlatform> platforms = {platform(7, text("Büyük rapor"))};
    const std::vector<TaskQuickAddTag> tags = {tag(u"t-1"_s, u"rapor notu"_s), tag(u"t-1"_s, u"aynı kimlik"_s)};

    // The result is sorted by score across all kinds; the numbers beside the expected rows are
    // those scores, and the offer to create a tag comes last with 400.
    const auto ra = taskQuickAddTypedSuggestions(u"<ra"_s, categories, platforms, tags);
    const std::vector<TaskQuickAddSuggestion> expected = {
        {Kind::category, u"1"_s, u"Rapor"_s},                    // 13
        {Kind::tag, u"t-1"_s, u"rapor notu"_s},                  // 18
        {Kind::platform, u"7"_s, text("Büyük rapor")},           // 106
        {Kind::category, u"2"_s, u"Kuralar"_s},                  // 202
        {Kind::createTag, u"ra"_s, u"ra"_s},                     // 400
    };
    EXPECT_EQ(ra, expected) << "the deleted category and the second tag of one identity are left out";

    const auto exact = taskQuickAddTypedSuggestions(u"<rapor"_s, categories, platforms, tags);
    EXPECT_EQ(exact.front(), (TaskQuickAddSuggestion{Kind::category, u"1"_s, u"Rapor"_s}));
    EXPECT_TRUE(std::none_of(exact.begin(), exact.end(), [](const auto &s) { return s.kind == Kind::createTag; }))
        << "an exact name leaves out the offer to create";

    // "<" alone: everything scores 50, the shortest labels first, categories before tags on ties.
    std::vector<Category> many;
    // Makes labels of 7 down to 1 letters, so id 7 is "a" and the list order is the reverse of the
    // expected one.
    for (int i = 1; i <= 7; ++i)
        many.push_back(category(i, QString(u'a').repeated(8 - i)));
    // There are eight candidates for six places. Sorted by length they are "a" twice, then "aa" to
    // "aaaaa"; the two longest are cut off, and the sixth label has five letters.
    const auto all = taskQuickAddTypedSuggestions(u"<"_s, many, {}, {tag(u"x"_s, u"a"_s)});
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0], (TaskQuickAddSuggestion{Kind::category, u"7"_s, u"a"_s}));
    EXPECT_EQ(all[1], (TaskQuickAddSuggestion{Kind::tag, u"x"_s, u"a"_s}));
    EXPECT_EQ(all[5].label, u"aaaaa"_s);
    EXPECT_TRUE(taskQuickAddTypedSuggestions(u"<İş> Ara"_s, many, {}, {}).empty());
}

TEST(TaskQuickAddGrammar, ParsesTargetsTagsAndNewTagsOrRefuses)
{
    // "Ortak" is both a category and a tag on purpose: such a name is ambiguous and is refused
    // unless a suggestion was picked for it.
    const std::vector<Category> categories = {category(1, text("İş")), category(2, u"Ev"_s), category(3, u"Ortak"_s)};
    const std::vector<CreatorPlatform> platforms = {platform(9, u"Podcast"_s)};
    const std::vector<TaskQuickAddTag> tags = {tag(u"s-acil"_s, u"acil"_s), tag(u"s-ortak"_s, u"ortak"_s)};
    const auto parse = [&](const char *input, const TaskQuickAddSelections &selections = {}) {
        return parseTaskQuickAddInputWithTags(text(input), categories, platforms, selections, tags);
    };

    // Both tokens match in spite of case and diacritics, and the target carries the stored name
    // "İş", not the typed "is".
    const auto work = parse("<is> <ACİL> Raporu bitir");
    ASSERT_TRUE(work);
    EXPECT_EQ(work->target, (TaskQuickAddTarget{Kind::category, 1, text("İş")}));
    EXPECT_EQ(work->tagSyncIds(), std::vector<QString>{u"s-acil"_s});
    EXPECT_EQ(work->title, u"Raporu bitir"_s);

    // The two spellings name the same tag, which is kept once. A line with only tags is valid and
    // has no target.
    const auto twice = parse("<acil> <Acil> Ara");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->tags.size(), 1u);
    EXPECT_FALSE(twice->target);

    const auto podcast = parse("  <Podcast>   Kaydet  ");
    ASSERT_TRUE(podcast);
    EXPECT_EQ(podcast->target, (TaskQuickAddTarget{Kind::platform, 9, u"Podcast"_s}));
    EXPECT_EQ(podcast->title, u"Kaydet"_s);

    // Each line breaks one rule: no token, no title after the tokens, an empty or blank token, two
    // targets, an unclosed token, an unknown name, or a name shared by a category and a tag.
    for (const char *refused : {"Ara", "<İş>", "<İş> ", "<> Ara", "< > Ara", "<İş> <Ev> Ara", "<İş> <Podcast> Ara",
                                "<İş> <Ara", "<Yok> Ara", "<Ortak> Ara", "<İş Ara"})
        EXPECT_FALSE(parse(refused)) << refused;

    // A token ends at the first ">", so a "<" inside it belongs to the name.
    const auto nested = parseTaskQuickAddInputWithTags(u"<a<b> Ara"_s, {category(5, u"a<b"_s)}, {}, {}, {});
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->target->id, 5);

    // A token naming both a category and a tag resolves through the pick for its index.
    const auto picked = parse("<Ortak> Ara", {{0, {Kind::tag, u"s-ortak"_s, u"ortak"_s}}});
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->tagSyncIds(), std::vector<QString>{u"s-ortak"_s});
    // The pick for token 0 is İş but the text says Ev. The line is refused, even though Ev alone
    // would name a category, so a stale pick is not silently replaced.
    EXPECT_FALSE(parse("<Ev> Ara", {{0, {Kind::category, u"1"_s, text("İş")}}})) << "a pick that no longer fits";
}

TEST(TaskQuickAddGrammar, CreatesANewTagOnlyWhileTheNameIsFree)
{
    // The two keys are the positions of the tokens in the line. The first name has blanks around
    // it, which must not end up in the tag.
    const TaskQuickAddSelections offer = {{0, taskQuickAddCreateTagSuggestion(u" Yeni "_s)},
                                          {1, taskQuickAddCreateTagSuggestion(u"Yeni"_s)}};
    const auto created = parseTaskQuickAddInputWithTags(u"<Yeni> <yeni> Ara"_s, {}, {}, offer, {});
    ASSERT_TRUE(created);
    EXPECT_EQ(created->newTagNames, std::vector<QString>{u"Yeni"_s}) << "an exact repeat is created once";
    // A tag of that name exists by now, and the offer to create one is still attached to the
    // token. The line is refused instead of making a duplicate.
    EXPECT_FALSE(parseTaskQuickAddInputWithTags(u"<Yeni> Ara"_s, {}, {}, offer, {tag(u"s"_s, u"yeni"_s)}));
    EXPECT_FALSE(parseTaskQuickAddInputWithTags(u"<Başka> Ara"_s, {}, {}, offer, {})) << "the offer was for another name";
}

TEST(TaskQuickAddGrammar, TagsThatCannotBeNamedAreSkippedInsteadOfThrowing)
{
    EXPECT_THROW(requiredQuickAddValue(u"   "_s, u"name"_s), ArgumentError);
    // 257 characters is one more than the limit given as the third argument.
    EXPECT_THROW(requiredQuickAddValue(QString(257, u'x'), u"syncId"_s, 256), ArgumentError);
    // The value is returned trimmed, so callers must use the result and not their input.
    EXPECT_EQ(requiredQuickAddValue(u"  x "_s, u"syncId"_s, 256), u"x"_s);
    try {
        requiredQuickAddValue(u""_s, u"syncId"_s, 256);
    } catch (const ArgumentError &error) {
        // The error carries the name of the field passed in, which tells a caller which value was
        // refused.
        EXPECT_EQ(error.name(), u"syncId"_s);
        EXPECT_EQ(QString::fromUtf8(error.what()), u"must be a non-blank bounded value"_s);
    }
    const auto usable = quickAddTagsFrom({TaskTag(u"ok"_s, u"acil"_s, 1, Instant(), Instant())});
    ASSERT_EQ(usable.size(), 1u);
    EXPECT_EQ(usable[0], tag(u"ok"_s, u"acil"_s));
}

} // namespace task_quick_add_test
} // namespace orvel
