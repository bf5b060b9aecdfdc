/*
 * Counts words and characters in one pass over the grapheme clusters of a text, then adds up such
 * counts for a whole document. Two flags carry the word state: whether a word is open, and whether
 * its latest cluster was content rather than a joiner. "don't go" gives 2 words, 8 characters and
 * 7 without white space.
 */
#include "editor/metrics/editor_text_metrics.h"

#include "editor/controller/editor_document_controller.h"

#include <QHashFunctions>
#include <QStringView>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

bool isAsciiWordContent(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

// Works on whole code points, so a surrogate pair is tested as one character.
template <class Test> bool everyMeasuredCodePoint(QStringView cluster, Test test)
{
    for (const char32_t codePoint : cluster.toUcs4())
        if (!test(codePoint))
            return false;
    return true;
}

bool isJoiner(QStringView cluster)
{
    if (cluster.size() != 1)
        return false;
    const char16_t unit = cluster[0].unicode();
    return unit == 0x0027 || unit == 0x002D || unit == 0x2010 || unit == 0x2011 || unit == 0x2018 || unit == 0x2019;
}

} // namespace

EditorTextMetrics EditorTextMetrics::fromText(const QString &text)
{
    EditorTextMetrics metrics;
    bool inWord = false;
    bool afterContent = false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder answers -1 when no boundary is left, which ends the loop.
    for (qsizetype end = finder.toNextBoundary(); end > 0 && start < text.size(); end = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(text).mid(start, end - start);
        start = end;
        ++metrics.characters;
        const bool simple = cluster.size() == 1 && cluster[0].unicode() <= 127;
        const char16_t unit = cluster[0].unicode();
        // A carriage return with its line feed is one cluster of two units, so it takes the second
        // path and counts as a single white-space character.
        const bool whitespace = simple ? (unit >= 9 && unit <= 13) || unit == 32
                                       : everyMeasuredCodePoint(cluster, [](char32_t c) { return QChar::isSpace(c); });
        if (!whitespace)
            ++metrics.charactersWithoutWhitespace;
        // The double negation means that one letter or digit is enough: a letter with a combining
        // accent is content although the accent alone is not.
        const bool content =
            simple ? isAsciiWordContent(unit)
                   : !everyMeasuredCodePoint(cluster, [](char32_t c) { return !QChar::isLetterOrNumber(c); });
        if (content) {
            if (!inWord)
                ++metrics.words;
            inWord = afterContent = true;
        } else if (!simple && inWord && afterContent
                   && everyMeasuredCodePoint(cluster, [](char32_t c) { return QChar::isMark(c); })) {
            // A combining mark goes on with the word.
        } else if (isJoiner(cluster) && inWord && afterContent) {
            // The word stays open but a second joiner in a row closes it, so "a-b" is one word and
            // "a--b" is two.
            afterContent = false;
        } else {
            inWord = afterContent = false;
        }
    }
    return metrics;
}

QString EditorTextMetrics::toString() const
{
    // The inserted values are numbers, so none can bring in a place marker that a later arg()
    // would fill.
    return u"EditorTextMetrics(words: %1, characters: %2, charactersWithoutWhitespace: %3)"_s.arg(words).arg(
        characters).arg(charactersWithoutWhitespace);
}

size_t qHash(const EditorTextMetrics &metrics, size_t seed)
{
    return qHashMulti(seed, metrics.words, metrics.characters, metrics.charactersWithoutWhitespace);
}

EditorTextMetrics editorDocumentMetrics(const EditorDocumentController &controller)
{
    EditorTextMetrics metrics = EditorTextMetrics::fromText(controller.value().text);
    for (const EditorRow &row : controller.rows()) {
        if (!row.table())
            continue;
        // Each cell is measured by itself, so a word never runs on into the next cell: "ab" beside
        // "cd" adds two words and four characters.
        for (const DocumentTableRow &tableRow : row.table()->rows())
            for (const DocumentTableCell &cell : tableRow.cells())
                metrics = metrics + EditorTextMetrics::fromText(cell.text());
    }
    return metrics;
}

} // namespace orvel
