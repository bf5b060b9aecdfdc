#include "features/creator/checklist/creator_checklist_guides.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A monospaced layout without wrapping: every character 10 px wide, every line 20 px high.
std::function<QRectF(int)> gridCarets(const QString &text)
{
    return [text](int offset) {
        const int line = int(QStringView(text).left(offset).count(u'\n'));
        const int column = offset == 0 ? 0 : offset - (int(text.lastIndexOf(u'\n', offset - 1)) + 1);
        return QRectF(column * 10.0, line * 20.0, 1, 20);
    };
}

std::vector<CreatorChecklistGuide> guidesOf(const QString &text, int first = 0, int end = -1, qreal top = 0,
                                            qreal bottom = 1000)
{
    const QList<CreatorChecklistPaintLine> lines = creatorChecklistPaintLines(text);
    return creatorChecklistGuides(lines, first, end < 0 ? int(lines.size()) : end, top, bottom, gridCarets(text));
}

void expectGuides(const std::vector<CreatorChecklistGuide> &actual, const std::vector<CreatorChecklistGuide> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t index = 0; index < actual.size(); ++index) {
        EXPECT_NEAR(actual[index].x, expected[index].x, 1e-9) << index;
        EXPECT_NEAR(actual[index].top, expected[index].top, 1e-9) << index;
        EXPECT_NEAR(actual[index].bottom, expected[index].bottom, 1e-9) << index;
    }
}

TEST(CreatorChecklistGuides, JoinNestedLinesToTheLineTheyHangFrom)
{
    struct Case {
        const char *name;
        QString text;
        std::vector<CreatorChecklistGuide> guides;
    };
    const Case cases[] = {
        // Under a to-do the guide stands at the middle of its box and starts below its first row.
        {"todo parent", u"☐ a\n  ☐ b\n  ☐ c\n☐ d"_s, {{5, 17.6, 60}}},
        // Under a paragraph it stands where the parent's marker would be.
        {"paragraph parent", u"not\n  ☐ b"_s, {{5, 17.6, 40}}},
        // Two levels: the outer guide runs to the deepest line, the inner one hangs from b.
        {"two levels", u"☐ a\n  ☐ b\n    ☐ c"_s, {{5, 17.6, 60}, {25, 37.6, 60}}},
        // A line back at the parent's depth ends the run; the next nested line starts a new one.
        {"two runs", u"☐ a\n  ☐ b\n☐ c\n  ☐ d"_s, {{5, 17.6, 40}, {5, 57.6, 80}}},
        {"flat", u"☐ a\n☐ b"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectGuides(guidesOf(c.text), c.guides);
    }
}

// Scrolled so that the parent is above the visible lines: the run enters from the area's
// top; the area also clips the guide's end.
TEST(CreatorChecklistGuides, ARunFromAboveEntersAtTheTopAndIsClipped)
{
    const QString text = u"☐ a\n  ☐ b\n  ☐ c\n  ☐ d"_s;
    expectGuides(guidesOf(text, 2, 4, 30, 70), {{5, 30, 70}});
}

} // namespace
} // namespace orvel
