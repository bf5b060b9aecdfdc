/*
 * Recognises inline Markdown that ends at the caret and turns it into text without delimiters plus
 * a matching format. The matcher only computes offsets, trying a link first and the delimiters
 * after it; the rewriter then cuts the delimiters out of text and format in step and styles what
 * remains. Table cells have their own entry point, which checks that one character was typed,
 * tries block prefixes at the start of the cell, and otherwise runs the same matcher and rewriter
 * on the caret's line. An empty result means that nothing is to be rewritten.
 */
#include "editor/controller/editor_inline_markdown.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "domain/document/document_link.h"

#include <QStringView>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

struct Delimiter {
    const char16_t *text;
    DocumentTextMark mark;
};

// The first entry that matches wins. "**a**" can only match as bold, because the single "*" entry
// refuses a closing star that directly follows another star.
const Delimiter kDelimiters[] = {
    {u"**", DocumentTextMark::bold},
    {u"~~", DocumentTextMark::strikeThrough},
    {u"*", DocumentTextMark::italic},
    {u"_", DocumentTextMark::italic},
};

struct CellPrefix {
    const char16_t *text;
    std::optional<int> headingLevel;
    bool quote;
};

const CellPrefix kCellPrefixes[] = {
    {u"### ", 3, false},
    {u"## ", 2, false},
    {u"# ", 1, false},
    {u"> ", std::nullopt, true},
};

// Every code unit above 127 counts as a word character, so letters outside ASCII do, but so do
// non-ASCII punctuation and both halves of a surrogate pair. The underscore does not count.
bool isWordCharacter(QChar c)
{
    const char16_t unit = c.unicode();
    return unit > 127 || isEcmaDigit(unit) || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

bool isWhiteSpace(QChar c) { return isEcmaWhitespace(c.unicode()); }

// `\[([^\[\]\n]+)\]\(([^()\s]+)\)$` on the text before the caret.
std::optional<EditorInlineMarkdownMatch> linkBeforeCaret(QStringView before)
{
    int i = static_cast<int>(before.size()) - 1;
    if (i < 0 || before[i] != u')')
        return std::nullopt;
    // For "[a](b)" the two backward walks give the address [4, 5) and the label [1, 2), so the
    // match is [0, 6).
    const int addressEnd = i;
    while (i - 1 >= 0 && before[i - 1] != u'(' && before[i - 1] != u')' && !isWhiteSpace(before[i - 1]))
        --i;
    const int addressStart = i;
    // The check for at least 2 comes before the reads of the two characters ahead of the address,
    // which would otherwise index below zero. An address containing parentheses ends the walk
    // early and fails here.
    if (addressStart == addressEnd || addressStart < 2 || before[addressStart - 1] != u'('
        || before[addressStart - 2] != u']')
        return std::nullopt;
    const int labelEnd = addressStart - 2;
    i = labelEnd;
    while (i - 1 >= 0 && before[i - 1] != u'[' && before[i - 1] != u']' && before[i - 1] != u'\n')
        --i;
    const int labelStart = i;
    if (labelStart == labelEnd || labelStart < 1 || before[labelStart - 1] != u'[')
        return std::nullopt;
    return EditorInlineMarkdownMatch{.start = labelStart - 1,
                                     .end = static_cast<int>(before.size()),
                                     .contentStart = labelStart,
                                     .contentEnd = labelEnd,
                                     .link = before.mid(addressStart, addressEnd - addressStart).toString()};
}

// Looks for the nearest opening delimiter before the closing one at the caret. In "a **b**" close
// is 5 and open is 2, so the content is [4, 5) and the match is [2, 7).
std::optional<EditorInlineMarkdownMatch> delimitedBeforeCaret(QStringView before, const Delimiter &delimiter)
{
    const QString text = QString::fromUtf16(delimiter.text);
    const int length = static_cast<int>(text.size());
    const int caret = static_cast<int>(before.size());
    const int close = caret - length;
    if (!before.endsWith(text) || close <= 0)
        return std::nullopt;
    const bool single = length == 1;
    const QChar character = text[0];
    if (single && before[close - 1] == character)
        return std::nullopt;
    // QStringView::lastIndexOf of Qt 6.4 can report a match past the view's end.
    const int open = static_cast<int>(before.left(close).toString().lastIndexOf(text));
    // Also rejects empty content, as in "****" where open + length and close are both 2; the
    // front() and back() calls below need at least one character.
    if (open < 0 || open + length >= close)
        return std::nullopt;
    const int contentStart = open + length;
    const QStringView content = before.mid(contentStart, close - contentStart);
    if (isWhiteSpace(content.front()) || isWhiteSpace(content.back()) || content.contains(text))
        return std::nullopt;
    const bool afterWord = open > 0 && isWordCharacter(before[open - 1]);
    // Leaves "**a*" alone while the second closing star is still to be typed: the nearest star is
    // at 1 and another one stands before it.
    if (single && ((open > 0 && before[open - 1] == character) || content.front() == character))
        return std::nullopt;
    // Keeps names such as "snake_case_" as typed, since the opening underscore follows a word
    // character.
    if (character == u'_' && afterWord)
        return std::nullopt;
    // Keeps products such as "2*3*" as typed. The test is for the single star only, so "a**b**"
    // still turns bold in the middle of a word.
    if (text == u"*"_s && afterWord && isWordCharacter(content.front()))
        return std::nullopt;
    return EditorInlineMarkdownMatch{
        .start = open, .end = caret, .contentStart = contentStart, .contentEnd = close, .mark = delimiter.mark};
}

} // namespace

std::optional<EditorInlineMarkdownMatch> matchInlineMarkdownBeforeCaret(const QString &text, int caret)
{
    if (caret < 1 || caret > text.size())
        return std::nullopt;
    const QStringView before = QStringView(text).left(caret);
    if (auto link = linkBeforeCaret(before)) {
        // A rejected link ends the search at once; the text then ends with ")", which closes none
        // of the delimiters.
        if (!isSafeDocumentLink(*link->link)
            || trimUnicode(text.mid(link->contentStart, link->contentEnd - link->contentStart)).isEmpty())
            return std::nullopt;
        return link;
    }
    for (const Delimiter &delimiter : kDelimiters)
        if (auto match = delimitedBeforeCaret(before, delimiter))
            return match;
    return std::nullopt;
}

// The format must already cover the given text, delimiters included, because the same offsets are
// used to cut both.
std::optional<EditorInlineMarkdownRewrite> applyInlineMarkdown(const QString &text, const DocumentTextFormat &format,
                                                               const EditorInlineMarkdownMatch &match, int lineOffset)
{
    const int start = match.start + lineOffset;
    const int contentStart = match.contentStart + lineOffset;
    const int contentEnd = match.contentEnd + lineOffset;
    const int end = match.end + lineOffset;
    try {
        QString result = text;
        // The closing delimiter goes first, so the offsets of the opening one before it still
        // hold. Each cut is made in text and format alike, or the marks would drift away from
        // their characters.
        result.remove(contentEnd, end - contentEnd);
        DocumentTextFormat rewritten = format.replaceRange(contentEnd, end, 0);
        result.remove(start, contentStart - start);
        rewritten = rewritten.replaceRange(start, contentStart, 0);
        // Only the opening delimiter shifts the content's end. For "a **b**" that is 5 - (4 - 2) =
        // 3, so the mark covers [2, 3) of "a b" and the caret lands at 3.
        const int newEnd = contentEnd - (contentStart - start);
        if (match.mark) {
            rewritten = rewritten.applyMark(start, newEnd, *match.mark, true);
        } else {
            const QString link = match.link.value_or(QString());
            rewritten = rewritten.withStyle(rewritten.style().applyRange(
                start, newEnd, [&link](const DocumentInlineStyle &style) { return style.copyWith({.link = link}); }));
        }
        rewritten.validateForText(result);
        return EditorInlineMarkdownRewrite{result, rewritten, newEnd};
    } catch (const FormatError &) {
        // A format that cannot be built or does not fit the text gives no rewrite, and the callers
        // then keep what was typed.
        return std::nullopt;
    } catch (const ArgumentError &) {
        return std::nullopt;
    }
}

// As in the rewriter, format has to describe next's text with the typed character already in it.
std::optional<EditorCellMarkdownResult> applyTypedCellMarkdown(const EditorEditingValue &previous,
                                                               const EditorEditingValue &next,
                                                               const DocumentTextFormat &format)
{
    const EditorTextSelection &before = previous.selection;
    const EditorTextSelection &after = next.selection;
    if (!before.isValid() || !before.isCollapsed() || !after.isValid() || !after.isCollapsed() || next.isComposing()
        || next.text.size() != previous.text.size() + 1 || after.extentOffset != before.extentOffset + 1)
        return std::nullopt;
    const int caret = after.extentOffset;
    if (caret < 1 || caret > next.text.size())
        return std::nullopt;
    if (next.text[caret - 1] == u' ') {
        for (const CellPrefix &prefix : kCellPrefixes) {
            const QString text = QString::fromUtf16(prefix.text);
            // The caret must stand right behind the prefix at the start of the cell, so a blank
            // typed later in a cell that begins with "# " does not trigger it again. Typing the
            // blank of "# Title" leaves "Title" with the caret at 0.
            if (caret != text.size() || !next.text.startsWith(text))
                continue;
            try {
                DocumentTextFormat rewritten = format.replaceRange(0, caret, 0);
                if (prefix.headingLevel)
                    rewritten = rewritten.withHeading(*prefix.headingLevel);
                if (prefix.quote)
                    rewritten = rewritten.withStyle(
                        rewritten.style().withBlock(rewritten.style().block().copyWith({.quote = true})));
                const QString remaining = next.text.mid(caret);
                rewritten.validateForText(remaining);
                return EditorCellMarkdownResult{
                    rewritten, {.text = remaining, .selection = EditorTextSelection::collapsed(0), .composing = {}}};
            } catch (const FormatError &) {
                return std::nullopt;
            } catch (const ArgumentError &) {
                return std::nullopt;
            }
        }
    }
    // With no break before the caret, lastIndexOf gives -1 and the line starts at 0. When the
    // typed character is itself a line break, the line starts at the caret and the matcher
    // receives 0, which it refuses.
    const int lineStart = static_cast<int>(next.text.lastIndexOf(u'\n', caret - 1)) + 1;
    const qsizetype nextBreak = next.text.indexOf(u'\n', caret);
    const int lineEnd = nextBreak < 0 ? static_cast<int>(next.text.size()) : static_cast<int>(nextBreak);
    const std::optional<EditorInlineMarkdownMatch> match =
        matchInlineMarkdownBeforeCaret(next.text.mid(lineStart, lineEnd - lineStart), caret - lineStart);
    if (!match)
        return std::nullopt;
    // The match counts from the line's start, so lineStart maps it back to the cell. In "ab\n*c*"
    // lineStart is 3 and the match [0, 3) becomes [3, 6).
    const std::optional<EditorInlineMarkdownRewrite> rewrite = applyInlineMarkdown(next.text, format, *match, lineStart);
    if (!rewrite)
        return std::nullopt;
    return EditorCellMarkdownResult{
        rewrite->format,
        {.text = rewrite->text, .selection = EditorTextSelection::collapsed(rewrite->caret), .composing = {}}};
}

} // namespace orvel
