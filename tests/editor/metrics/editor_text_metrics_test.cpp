/*
 * Checks the word and character counts of single texts, then of whole documents, where the rows'
 * text and the table cells add up to one total.
 */
#include "editor/controller/editor_test_support.h"

#include "editor/metrics/editor_text_metrics.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

TEST(EditorTextMetrics, CountsWordsCharactersAndNonWhitespace)
{
    // The figures are words, characters and characters without whitespace. A letter with its
    // combining accent counts as one character, and so does an emoji with its skin tone, which is
    // no word: "👍🏽 ok" gives 1, 4 and 3.
    const std::pair<QString, EditorTextMetrics> cases[] = {
        {u""_s, {0, 0, 0}},
        {u"3.14"_s, {2, 4, 4}}, // the full stop is no joiner
        {u"don't"_s, {1, 5, 5}},
        {u"well-known"_s, {1, 10, 10}},
        {u"l\u2019homme"_s, {1, 7, 7}},
        {u"a--b"_s, {2, 4, 4}},
        {u"word-"_s, {1, 5, 5}},
        {u"-word"_s, {1, 5, 5}},
        {u"e\u0301"_s, {1, 1, 1}},
        {u"a\u00A0b\u2028c"_s, {3, 5, 3}},
        {QString::fromUtf16(u"\U0001F44D\U0001F3FD ok"), {1, 4, 3}},
        {u"Çalışma günü"_s, {2, 12, 11}},
    };
    for (const auto &[text, metrics] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(EditorTextMetrics::fromText(text), metrics) << EditorTextMetrics::fromText(text).toString().toStdString();
    }
    EXPECT_EQ(EditorTextMetrics({1, 2, 3}).toString(),
              u"EditorTextMetrics(words: 1, characters: 2, charactersWithoutWhitespace: 3)"_s);
}

TEST(EditorTextMetrics, ADocumentCountsItsRowsAndEveryTableCell)
{
    auto plain = controllerOf(QStringList{u"ab"_s, u"cd"_s});
    // The break between the rows counts as a character: 2 + 1 + 2 = 5.
    EXPECT_EQ(editorDocumentMetrics(*plain), (EditorTextMetrics{2, 5, 4}));

    QList<CreatorIdeaDocumentBlock> blocks = paragraphs({u"ab"_s, u"cd"_s});
    blocks[1].table = DocumentTable(u"t"_s, {u"c1"_s}, {DocumentTableRow(u"r1"_s, {DocumentTableCell(u"x1"_s, u"x y"_s)})});
    // The cell "x y" adds 2 words, 3 characters and 2 without whitespace to the 2, 5 and 4 above.
    EXPECT_EQ(editorDocumentMetrics(*controllerOf(blocks)), (EditorTextMetrics{4, 8, 6}));
}
