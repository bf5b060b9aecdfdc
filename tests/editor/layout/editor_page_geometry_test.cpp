/*
 * Checks the fixed measures of a page, the canvas rectangles derived from them, and the rules a
 * block's height and break offsets must meet before pagination. Pages stand in one column, each a
 * page height plus a gap below the one before, and the body is the page less its margins. The
 * refusal tables fix which error wins when several values are wrong, since callers see only the
 * first one.
 */
#include "core/errors/errors.h"
#include "editor/layout/editor_flow_block.h"
#include "editor/layout/editor_page_geometry.h"
#include "editor/layout/editor_page_plan_errors.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;
using namespace orvel;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

} // namespace

TEST(EditorPageGeometry, A4HasTheMillimetreValuesAtNinetySixDpi)
{
    const EditorPageGeometry &a4 = EditorPageGeometry::a4();
    // The same object is returned each time, so other tests can keep a reference to it.
    EXPECT_EQ(&a4, &EditorPageGeometry::a4());
    // A length in millimetres becomes pixels as mm × 96 / 25.4: 210 gives 793.70 and 297 gives
    // 1122.52. The comparisons are exact, so even a change in the order of the arithmetic that
    // shifts the last bit would show.
    EXPECT_EQ(a4.pageWidth(), 793.7007874015749);
    EXPECT_EQ(a4.pageHeight(), 1122.5196850393702);
    EXPECT_EQ(a4.marginLeft(), 68.03149606299213);
    EXPECT_EQ(a4.marginTop(), 68.03149606299213);
    EXPECT_EQ(a4.marginRight(), 68.03149606299213);
    EXPECT_EQ(a4.marginBottom(), 68.03149606299213);
    EXPECT_EQ(a4.pageGap(), 24.0);
    EXPECT_EQ(a4.bodyWidth(), 657.6377952755906);
    EXPECT_EQ(a4.bodyHeight(), 986.456692913386);
    // The stride is the page height plus the gap, 1122.52 + 24.
    EXPECT_EQ(a4.pageStride(), 1146.5196850393702);
}

TEST(EditorPageGeometry, PagesStandOneStrideApartAtXZero)
{
    struct Case {
        int page;
        double top;
        double bottom;
    };
    // The top is the page index times the stride, as in 2 × 1146.52 = 2293.04, and the bottom adds
    // the page height of 1122.52.
    const Case cases[] = {
        {0, 0.0, 1122.5196850393702},
        {1, 1146.5196850393702, 2269.0393700787404},
        {2, 2293.0393700787404, 3415.5590551181103},
    };
    const EditorPageGeometry &a4 = EditorPageGeometry::a4();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        const QRectF page = a4.canvasPageRectAt(c.page);
        EXPECT_EQ(page.left(), 0.0);
        EXPECT_EQ(page.right(), a4.pageWidth());
        EXPECT_EQ(page.top(), c.top);
        EXPECT_EQ(page.bottom(), c.bottom);
        const QRectF body = a4.printBodyRectAt(c.page);
        EXPECT_EQ(body.left(), 68.03149606299213);
        EXPECT_EQ(body.top(), c.top + 68.03149606299213);
        EXPECT_EQ(body.width(), a4.bodyWidth());
        EXPECT_EQ(body.height(), a4.bodyHeight());
    }
    // Even the largest int times a stride of about 1146.5 is near 2.5e12, far from overflowing a
    // double.
    EXPECT_TRUE(std::isfinite(a4.canvasPageRectAt(std::numeric_limits<int>::max()).bottom()));
}

TEST(EditorPageGeometry, RefusesNegativeAndOverflowingPageIndices)
{
    // Two strides of 1e308 exceed the largest double, about 1.8e308, so page 2 has no finite
    // position although its index is valid.
    const EditorPageGeometry huge(10, 1e308, 1, 1, 1, 1);
    struct Case {
        const EditorPageGeometry *geometry;
        int page;
        QString message;
    };
    const Case cases[] = {
        {&EditorPageGeometry::a4(), -1, u"Must not be negative."_s},
        {&huge, 2, u"Canvas Y overflowed."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Both rectangle methods must refuse the index in the same way, with the same name,
        // message and value.
        for (const bool body : {false, true}) {
            try {
                body ? c.geometry->printBodyRectAt(c.page) : c.geometry->canvasPageRectAt(c.page);
                ADD_FAILURE() << "no error";
            } catch (const RangeError &error) {
                EXPECT_EQ(error.message(), c.message);
                EXPECT_EQ(error.name(), u"pageIndex"_s);
                EXPECT_EQ(error.invalidValue(), QString::number(c.page));
            }
        }
    }
}

TEST(EditorPageGeometry, NamesTheFirstValueThatIsNotFiniteAndPositive)
{
    struct Case {
        double values[6];
        const char16_t *name;
    };
    // Values are checked in parameter order, so with two NaNs the page width is named. The derived
    // body size is checked too: margins of 50 and 50 leave a width of 0, and 60 and 40 leave a
    // height of 0.
    const Case cases[] = {
        {{0, 100, 10, 10, 10, 10}, u"pageWidth"},
        {{kNaN, kNaN, 10, 10, 10, 10}, u"pageWidth"},
        {{100, kInfinity, 10, 10, 10, 10}, u"pageHeight"},
        {{100, 100, -1, 10, 10, 10}, u"marginLeft"},
        {{100, 100, 10, 0, 10, 10}, u"marginTop"},
        {{100, 100, 10, 10, kNaN, 10}, u"marginRight"},
        {{100, 100, 10, 10, 10, -5}, u"marginBottom"},
        {{100, 100, 50, 10, 50, 10}, u"bodyWidth"},
        {{100, 100, 10, 60, 10, 40}, u"bodyHeight"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        try {
            EditorPageGeometry(c.values[0], c.values[1], c.values[2], c.values[3], c.values[4], c.values[5]);
            ADD_FAILURE() << "no error";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.message(), u"Must be finite and positive."_s);
            EXPECT_EQ(error.name(), QString::fromUtf16(c.name));
        }
    }
}

TEST(EditorFlowBlock, RefusesOffsetsThatCannotCutTheBlock)
{
    struct Case {
        double height;
        QList<double> offsets;
        QString message;
    };
    // The height is checked before the offsets, so a NaN height with no offsets reports the
    // height. Offsets 12 and 11 are also unsorted, but 12 already exceeds the height of 10 and
    // that is what gets reported. Infinity counts as not finite rather than as too large.
    const Case cases[] = {
        {0, {4, 10}, u"Block 7 height must be finite and positive."_s},
        {kNaN, {}, u"Block 7 height must be finite and positive."_s},
        {10, {}, u"Block 7 must have at least one visual break offset."_s},
        {10, {4, 4, 10}, u"Block 7 break offsets must be finite, positive, and strictly sorted."_s},
        {10, {0, 10}, u"Block 7 break offsets must be finite, positive, and strictly sorted."_s},
        {10, {kNaN, 10}, u"Block 7 break offsets must be finite, positive, and strictly sorted."_s},
        {10, {kInfinity}, u"Block 7 break offsets must be finite, positive, and strictly sorted."_s},
        {10, {4, 12}, u"Block 7 break offsets cannot exceed its height."_s},
        {10, {12, 11}, u"Block 7 break offsets cannot exceed its height."_s},
        {10, {4, 9}, u"Block 7 break offsets must end at its exact height."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        try {
            EditorFlowBlock(7, c.height, c.offsets);
            ADD_FAILURE() << "no error";
        } catch (const EditorPagePlanInputException &error) {
            EXPECT_EQ(error.message(), c.message);
            EXPECT_EQ(error.toString(), u"EditorPagePlanInputException: "_s + c.message);
        }
    }
    // A negative key is accepted, as a key only identifies the block.
    const EditorFlowBlock block(-3, 10, {4, 10});
    EXPECT_EQ(block.key(), -3);
    EXPECT_EQ(block.height(), 10.0);
    EXPECT_EQ(block.breakOffsets(), (QList<double>{4, 10}));
}
