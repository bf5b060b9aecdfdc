// Threads that measure side by side remember each font's ascent and descent instead of asking
// Qt under its one lock: what they remember must be each font's own figures.
#include "editor/layout/editor_font_metrics_memo.h"

#include "editor/layout/editor_text_style.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>
#include <thread>

namespace orvel {
namespace {

EditorFontVerticalMetrics qtMetrics(const QFont &font)
{
    const QFontMetricsF metrics(font);
    return {metrics.ascent(), metrics.descent()};
}

// Fonts of one family that differ in one attribute each, as a document's runs do.
QList<QFont> documentFonts()
{
    const EditorTextStyle base = defaultEditorTextStyle();
    QList<QFont> fonts;
    for (const EditorTextStyle &style :
         {base, base.mergedWith({.fontSize = 28.0}), base.mergedWith({.fontWeight = 700}),
          base.mergedWith({.italic = true}), base.mergedWith({.fontSize = 9.5, .fontWeight = 700, .italic = true})})
        fonts << editorFontFor(style, 1.0) << editorFontFor(style, 1.5);
    return fonts;
}

void expectQtsMetrics(const QList<QFont> &fonts, const QList<EditorFontVerticalMetrics> &expected)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (qsizetype i = 0; i < fonts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(editorFontVerticalMetrics(fonts[i]), expected[i]);
        }
    }
}

// Each font is remembered apart, on each thread that uses the memo, and Qt is asked again once
// no memo is in use.
TEST(EditorFontMetricsMemo, EachFontKeepsItsOwnMetricsOnEveryThreadThatUsesTheMemo)
{
    const QList<QFont> fonts = documentFonts();
    QList<EditorFontVerticalMetrics> expected;
    for (const QFont &font : fonts)
        expected << qtMetrics(font);
    // Sizes and weights must differ, or a memo keyed on too little would pass.
    ASSERT_NE(expected[0], expected[2]);
    ASSERT_NE(expected[0], expected[1]);
    {
        const EditorFontMetricsMemo memo;
        const EditorFontMetricsMemo::Use use(memo);
        expectQtsMetrics(fonts, expected);
        std::thread other([&] {
            const EditorFontMetricsMemo::Use otherUse(memo);
            expectQtsMetrics(fonts, expected);
        });
        other.join();
    }
    expectQtsMetrics(fonts, expected);
}

} // namespace
} // namespace orvel
