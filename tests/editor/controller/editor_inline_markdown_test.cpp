/*
 * Checks how Markdown delimiters turn into formatting while typing. The first test calls the
 * matcher alone with the caret at the end of a text, the next three type into a controller and
 * look at the title and the runs, and the last gives the cell variant a value from before and one
 * from after a single keystroke.
 */
#include "editor/controller/editor_test_support.h"

#include "editor/controller/editor_inline_markdown.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

// A single bit of a run's marks, so it can be joined with kBold by an or.
constexpr int kStrikeThrough = 8;

} // namespace

TEST(EditorInlineMarkdown, RecognisesSpansClosedAtTheCaret)
{
    struct Case {
        QString text;
        std::optional<EditorInlineMarkdownMatch> match;
    };
    const auto bold = DocumentTextMark::bold;
    const auto italic = DocumentTextMark::italic;
    // A match lists the whole span, then the part inside the delimiters, then the mark or the
    // link. In "**word**" the span is 0 to 8 and the word 2 to 6. In the matching link case the
    // span runs from the bracket at 4 to 31 and only the label, 5 to 9, lies inside.
    const Case cases[] = {
        {u"**word*"_s, std::nullopt}, // the opening "*" follows another "*"
        {u"**word**"_s, EditorInlineMarkdownMatch{0, 8, 2, 6, bold, std::nullopt}},
        {u"~~eski~~"_s, EditorInlineMarkdownMatch{0, 8, 2, 6, DocumentTextMark::strikeThrough, std::nullopt}},
        {u"a*b*"_s, std::nullopt}, // inside a word
        {u"*b*"_s, EditorInlineMarkdownMatch{0, 3, 1, 2, italic, std::nullopt}},
        {u"x *b*"_s, EditorInlineMarkdownMatch{2, 5, 3, 4, italic, std::nullopt}},
        {u"foo_bar_"_s, std::nullopt},
        {u"a _w_"_s, EditorInlineMarkdownMatch{2, 5, 3, 4, italic, std::nullopt}},
        {u"** word**"_s, std::nullopt},
        {u"**word **"_s, std::nullopt},
        {u"bak [site](https://example.com)"_s,
         EditorInlineMarkdownMatch{4, 31, 5, 9, std::nullopt, u"https://example.com"_s}},
        {u"[site](https://exa mple.com)"_s, std::nullopt},
        {u"[site](ftp://example.com)"_s, std::nullopt},
        {u"[  ](https://example.com)"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(matchInlineMarkdownBeforeCaret(c.text, static_cast<int>(c.text.size())), c.match);
    }
    // The span closes at 5 while the caret stands at 11.
    EXPECT_FALSE(matchInlineMarkdownBeforeCaret(u"**a** sonra"_s, 11)); // the span must end at the caret
}

TEST(EditorInlineMarkdown, TypedBoldSpanBecomesBoldAndTheNextLetterIsNot)
{
    auto controller = controllerOf(QStringList{u""_s});
    // The last "*" completes the span; the four delimiters go and the caret moves from 8 to 4.
    typeText(*controller, u"**word**"_s, true);
    const EditorRow &row = controller->rows()[0];
    EXPECT_EQ(row.title(), u"word"_s);
    EXPECT_EQ(row.textFormat().runs(), (QList<DocumentTextRun>{{0, 4, kBold}}));
    EXPECT_EQ(controller->value().selection, EditorTextSelection::collapsed(4));
    typeText(*controller, u"s"_s, true);
    // Read anew, because the row reference above belongs to the list before the keystroke.
    EXPECT_EQ(controller->rows()[0].title(), u"words"_s);
    EXPECT_EQ(controller->rows()[0].textFormat().runs(), (QList<DocumentTextRun>{{0, 4, kBold}}));

    // The typed delimiter was its own step: undo brings the delimiters back first.
    controller->undo();
    // The first undo took back the "s"; this one takes back the conversion.
    controller->undo();
    EXPECT_EQ(controller->value().text, u"**word**"_s);
}

TEST(EditorInlineMarkdown, TextTypedAfterASpanTakesWhatCameBeforeIt)
{
    // Bold before the span: the letter after it stays bold but is not struck through.
    CreatorIdeaDocumentBlock block = paragraph(u"B"_s);
    block.textFormat = DocumentTextFormat(0, {{0, 1, kBold}});
    auto controller = controllerOf({block});
    controller->setSelection(EditorTextSelection::collapsed(1));
    // The second closing "~" turns "B~~i~~" into "Bi"; the "x" then takes the marks of "B", not
    // those of the span.
    typeText(*controller, u"~~i~~x"_s, true);
    EXPECT_EQ(controller->rows()[0].title(), u"Bix"_s);
    EXPECT_EQ(controller->rows()[0].textFormat().runs(),
              (QList<DocumentTextRun>{{0, 1, kBold}, {1, 2, kBold | kStrikeThrough}, {2, 3, kBold}}));

    // A link is not carried on.
    auto linked = controllerOf(QStringList{u""_s});
    typeText(*linked, u"[ab](https://example.com)x"_s, true);
    EXPECT_EQ(linked->rows()[0].title(), u"abx"_s);
    const DocumentTextStyle &style = linked->rows()[0].textFormat().style();
    EXPECT_EQ(style.styleAt(0).link(), u"https://example.com"_s);
    EXPECT_EQ(style.styleAt(2).link(), std::nullopt);
}

TEST(EditorInlineMarkdown, NeedsListShortcuts)
{
    auto controller = controllerOf(QStringList{u""_s});
    // With the last argument false the same keys as above stay plain text.
    typeText(*controller, u"**word**"_s, false);
    EXPECT_EQ(controller->rows()[0].title(), u"**word**"_s);
    EXPECT_TRUE(controller->rows()[0].textFormat().runs().isEmpty());
}

TEST(EditorInlineMarkdown, CellPrefixesAndSpans)
{
    struct Case {
        const char *name;
        QString before;
        QChar typed;
        // No value means that the keystroke must be left as ordinary typing.
        std::optional<QString> text;
        int heading = 0;
        bool quote = false;
        QList<DocumentTextRun> runs{};
    };
    const Case cases[] = {
        {"one hash", u"#"_s, u' ', u""_s, 1},
        {"three hashes", u"###"_s, u' ', u""_s, 3},
        {"quote", u">"_s, u' ', u""_s, 0, true},
        {"a hash after a line break stays text", u"a\n#"_s, u' ', std::nullopt},
        {"only the caret's line", u"**a**\n**b*"_s, u'*', u"**a**\nb"_s, 0, false, {{6, 7, kBold}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int caret = static_cast<int>(c.before.size());
        // Both values have the caret right behind their text, as one keystroke leaves it.
        const auto result = applyTypedCellMarkdown(valueOf(c.before, caret), valueOf(c.before + c.typed, caret + 1),
                                                   DocumentTextFormat());
        ASSERT_EQ(result.has_value(), c.text.has_value());
        if (!result)
            continue;
        EXPECT_EQ(result->value.text, *c.text);
        EXPECT_EQ(result->format.headingLevel(), c.heading);
        EXPECT_EQ(result->format.style().block().quote(), c.quote);
        EXPECT_EQ(result->format.runs(), c.runs);
        // The prefix and the typed space are removed, so the emptied cell has its caret at 0.
        if (c.heading || c.quote) {
            EXPECT_EQ(result->value.selection, EditorTextSelection::collapsed(0));
        }
    }
}
