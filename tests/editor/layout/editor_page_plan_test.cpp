/*
 * Checks the plan that spreads blocks over pages: where each block is cut, how canvas and source
 * positions map to each other, and which pages a viewport meets. A block is a height with break
 * offsets, and paginate places its segments in order, moving to a new page when the next one does
 * not fit. The mapping tests build small plans with positions worked out by hand. The repagination
 * tests edit a long document step by step and compare each updated plan with one built afresh,
 * which serves as the reference.
 */
#include "core/errors/errors.h"
#include "editor/layout/editor_page_plan.h"
#include "editor/layout/editor_page_plan_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace orvel;

namespace {

constexpr double kPlanNaN = std::numeric_limits<double>::quiet_NaN();
const EditorPageGeometry &a4() { return EditorPageGeometry::a4(); }

// The only break offset is the full height, so the block is a single segment and has to fit on one
// page.
EditorFlowBlock unbroken(int key, double height) { return EditorFlowBlock(key, height, {height}); }

// An expected fragment. The source values are measured from the top of the block, while canvasTop
// is a position on the canvas that runs through all pages.
struct Slice {
    int blockKey;
    int pageIndex;
    double sourceTop;
    double sourceBottom;
    double canvasTop;
};

void expectSlices(const EditorPagePlan &plan, const std::vector<Slice> &expected)
{
    // A wrong count returns from this helper before the loop indexes past the end, but the calling
    // test goes on.
    ASSERT_EQ(plan.fragments().size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const EditorPageFragment &fragment = plan.fragments()[static_cast<qsizetype>(i)];
        EXPECT_EQ(fragment.blockKey, expected[i].blockKey);
        EXPECT_EQ(fragment.pageIndex, expected[i].pageIndex);
        EXPECT_EQ(fragment.sourceTop, expected[i].sourceTop);
        EXPECT_EQ(fragment.sourceBottom, expected[i].sourceBottom);
        EXPECT_EQ(fragment.canvasRect.top(), expected[i].canvasTop);
        EXPECT_EQ(fragment.canvasRect.left(), a4().marginLeft());
        EXPECT_EQ(fragment.canvasRect.width(), a4().bodyWidth());
        // The tops are compared exactly, but the height gets a tolerance because adding the slice
        // to a canvas position can round.
        EXPECT_DOUBLE_EQ(fragment.canvasRect.height(), expected[i].sourceBottom - expected[i].sourceTop);
    }
}

} // namespace

TEST(EditorPagePlan, PlacesWholeSegmentsGreedily)
{
    const double bodyTop = 68.03149606299213;
    // One stride plus the top margin, 1146.52 + 68.03.
    const double secondBodyTop = 1214.5511811023623;
    struct Case {
        const char *name;
        QList<EditorFlowBlock> blocks;
        std::vector<Slice> slices;
        int pageCount;
    };
    // The body holds 986.46 px. Two blocks of 500 need 1000, so the second moves on. Offsets 400,
    // 800 and 1000 cut at 800, the last that fits. After 300 px a segment of 500 still fits, but
    // 900 would end at 1200. After 600 px a first segment of 450 would end at 1050, so its block
    // starts on the next page, where all 700 px fit.
    const Case cases[] = {
        {"two blocks of 500 take a page each", {unbroken(1, 500), unbroken(2, 500)},
         {{1, 0, 0, 500, bodyTop}, {2, 1, 0, 500, secondBodyTop}}, 2},
        {"a block splits at the last offset that fits", {EditorFlowBlock(4, 1000, {400, 800, 1000})},
         {{4, 0, 0, 800, bodyTop}, {4, 1, 800, 1000, secondBodyTop}}, 2},
        {"a block starts where the previous one ended when its first segment fits",
         {unbroken(1, 300), EditorFlowBlock(2, 900, {500, 900})},
         {{1, 0, 0, 300, bodyTop}, {2, 0, 0, 500, bodyTop + 300}, {2, 1, 500, 900, secondBodyTop}}, 2},
        {"a block whose first segment does not fit moves whole", {unbroken(1, 600), EditorFlowBlock(2, 700, {450, 700})},
         {{1, 0, 0, 600, bodyTop}, {2, 1, 0, 700, secondBodyTop}}, 2},
        {"a segment of exactly the body height fills an empty page", {unbroken(1, 986.456692913386), unbroken(2, 1)},
         {{1, 0, 0, 986.456692913386, bodyTop}, {2, 1, 0, 1, secondBodyTop}}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EditorPagePlan plan = EditorPagePlan::paginate(c.blocks, a4());
        expectSlices(plan, c.slices);
        ASSERT_EQ(plan.pages().size(), c.pageCount);
        for (const EditorPage &page : plan.pages()) {
            EXPECT_EQ(page.canvasRect, a4().canvasPageRectAt(page.index));
            for (const EditorPageFragment &fragment : page.fragments)
                EXPECT_EQ(fragment.pageIndex, page.index);
        }
        // The fragments of a block must start at 0 and end at its full height, so nothing is lost
        // at either end.
        for (const EditorFlowBlock &block : c.blocks) {
            const std::span<const EditorPageFragment> fragments = plan.fragmentsForBlock(block.key());
            EXPECT_EQ(fragments.front().sourceTop, 0.0);
            EXPECT_EQ(fragments.back().sourceBottom, block.height());
            EXPECT_EQ(plan.blockHeight(block.key()), block.height());
        }
    }
}

TEST(EditorPagePlan, CanvasHeightIsTheBottomOfTheLastPage)
{
    const EditorPagePlan empty = EditorPagePlan::paginate({}, a4());
    // A plan without blocks still has one empty page, so the canvas has a height, but there is no
    // fragment for a position to map to.
    ASSERT_EQ(empty.pages().size(), 1);
    EXPECT_TRUE(empty.pages().first().fragments.isEmpty());
    EXPECT_EQ(empty.canvasHeight(), 1122.5196850393702);
    EXPECT_EQ(empty.canvasYToSource(500), std::nullopt);

    // Two blocks of 900 cannot share a body of 986.46, so each gets its own page.
    const EditorPagePlan three = EditorPagePlan::paginate({unbroken(1, 900), unbroken(2, 900), unbroken(3, 900)}, a4());
    EXPECT_EQ(three.canvasHeight(), 3415.5590551181103);
}

TEST(EditorPagePlan, RefusesASegmentTallerThanThePageBody)
{
    struct Case {
        QList<EditorFlowBlock> blocks;
        QString text;
        double start;
        double end;
    };
    // A segment runs from the previous break offset to the next, so block 5 fails with 1200 - 100
    // = 1100 px although its first 100 px would fit. The last case is a millionth of a pixel too
    // tall: there is no tolerance, and the message has to print enough digits to show the
    // difference.
    const Case cases[] = {
        {{unbroken(3, 1000)},
         u"EditorUnsplittableSegmentException: block 3 segment [0.0, 1000.0] is 1000.0 logical pixels tall; "
         "the page body is 986.456692913386 logical pixels tall."_s,
         0, 1000},
        {{unbroken(1, 10), EditorFlowBlock(5, 1200, {100, 1200})},
         u"EditorUnsplittableSegmentException: block 5 segment [100.0, 1200.0] is 1100.0 logical pixels tall; "
         "the page body is 986.456692913386 logical pixels tall."_s,
         100, 1200},
        {{unbroken(9, 986.456692913386 + 0.000001)},
         u"EditorUnsplittableSegmentException: block 9 segment [0.0, 986.456693913386] is 986.456693913386 "
         "logical pixels tall; the page body is 986.456692913386 logical pixels tall."_s,
         0, 986.456692913386 + 0.000001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        try {
            EditorPagePlan::paginate(c.blocks, a4());
            ADD_FAILURE() << "no error";
        } catch (const EditorUnsplittableSegmentException &error) {
            EXPECT_EQ(error.toString(), c.text);
            EXPECT_EQ(error.segmentStart(), c.start);
            EXPECT_EQ(error.segmentEnd(), c.end);
            EXPECT_EQ(error.bodyHeight(), 986.456692913386);
        }
    }
}

TEST(EditorPagePlan, RefusesADuplicateBlockKey)
{
    try {
        // The repeated key is neither adjacent nor on a block of equal height, so comparing
        // neighbours or whole blocks would miss it.
        EditorPagePlan::paginate({unbroken(4, 10), unbroken(-1, 10), unbroken(4, 20)}, a4());
        ADD_FAILURE() << "no error";
    } catch (const EditorPagePlanInputException &error) {
        EXPECT_EQ(error.toString(), u"EditorPagePlanInputException: Duplicate block key 4."_s);
    }
}

TEST(EditorPagePlan, MapsCanvasYToTheNearestFragment)
{
    // Page 0 holds block 1 [0, 900]; page 1 holds block 2 [0, 500] then block 3 [0, 200].
    const EditorPagePlan plan = EditorPagePlan::paginate({unbroken(1, 900), unbroken(2, 500), unbroken(3, 200)}, a4());
    const double page0Bottom = 68.03149606299213 + 900;   // fragment bottom on page 0
    const double page1Top = 1214.5511811023623;           // first fragment top on page 1
    // The point lies equally far from both fragments, about 123.26 px from each.
    const double middle = (page0Bottom + page1Top) / 2;
    struct Case {
        const char *name;
        double canvasY;
        EditorSourceHit hit;
    };
    // A position outside the fragments is clamped to the nearest edge, so the source values here
    // are either 0 or a block's full height. Ties go to the lower fragment, both halfway through
    // the gap and on the edge that blocks 2 and 3 share.
    const Case cases[] = {
        {"inside a fragment", 68.03149606299213 + 250, {1, 0, 250}},
        {"the top margin clamps to the first top", 0, {1, 0, 0}},
        {"a gap near page 0", page0Bottom + 10, {1, 0, 900}},
        {"a gap near page 1", page1Top - 10, {2, 1, 0}},
        {"a tie in the gap goes to page 1", middle, {2, 1, 0}},
        {"a shared edge goes to the lower fragment", page1Top + 500, {3, 1, 0}},
        {"below the last fragment", 1e9, {3, 1, 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EditorSourceHit> hit = plan.canvasYToSource(c.canvasY);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->blockKey, c.hit.blockKey);
        EXPECT_EQ(hit->pageIndex, c.hit.pageIndex);
        // The source position is a difference of canvas positions, which can lose the last bits.
        EXPECT_NEAR(hit->sourceY, c.hit.sourceY, 1e-9);
    }
    try {
        plan.canvasYToSource(kPlanNaN);
        ADD_FAILURE() << "no error";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.name(), u"canvasY"_s);
        EXPECT_EQ(error.message(), u"Must be finite."_s);
    }
}

TEST(EditorPagePlan, MapsSourceYToTheCanvas)
{
    const EditorPagePlan plan = EditorPagePlan::paginate({EditorFlowBlock(4, 1000, {400, 800, 1000})}, a4());
    struct Case {
        double sourceY;
        double canvasY;
    };
    // A source position on a break belongs to the fragment that begins there, so 800 lands on page
    // 1. The end of the block, 1000, has no fragment after it and maps to the bottom of the last
    // one.
    const Case cases[] = {
        {0, 68.03149606299213},
        {399, 68.03149606299213 + 399},
        {800, 1214.5511811023623}, // on the break: the next page's top
        {1000, 1214.5511811023623 + 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sourceY);
        EXPECT_DOUBLE_EQ(plan.sourceToCanvasY(4, c.sourceY), c.canvasY);
    }

    struct Refusal {
        int key;
        double sourceY;
        const char16_t *name;
        const char16_t *message;
    };
    // Both ends of the interval, 0 and 1000, were accepted above, so these values lie just outside
    // it.
    const Refusal refusals[] = {
        {5, 0, u"blockKey", u"Unknown block key."},
        {4, -0.5, u"sourceY", u"Must be finite and inside the block source interval."},
        {4, 1000.5, u"sourceY", u"Must be finite and inside the block source interval."},
        {4, kPlanNaN, u"sourceY", u"Must be finite and inside the block source interval."},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.sourceY);
        try {
            plan.sourceToCanvasY(r.key, r.sourceY);
            ADD_FAILURE() << "no error";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), QString::fromUtf16(r.name));
            EXPECT_EQ(error.message(), QString::fromUtf16(r.message));
        }
    }
    try {
        plan.fragmentsForBlock(5);
        ADD_FAILURE() << "no error";
    } catch (const ArgumentError &error) {
        // The same unknown key is reported under another argument name here than by
        // sourceToCanvasY.
        EXPECT_EQ(error.name(), u"localKey"_s);
        EXPECT_EQ(error.message(), u"Unknown block key."_s);
    }
}

TEST(EditorPagePlan, FindsThePagesAViewportMeets)
{
    const EditorPagePlan plan = EditorPagePlan::paginate({unbroken(1, 900), unbroken(2, 900), unbroken(3, 900)}, a4());
    struct Case {
        const char *name;
        QRectF viewport;
        EditorPageRange range;
    };
    // Building from two corners lets the right edge lie left of the left edge, which the refusals
    // below need.
    const auto ltrb = [](double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); };
    // A range is half-open, from the first page to one past the last. Between two pages it is
    // empty at the next page, {1, 1}, and below all three it is {3, 3}. A viewport without area,
    // or one that only touches the side of the column, gives {0, 0}.
    const Case cases[] = {
        {"the first gap", ltrb(0, 1122.6, 800, 1146.4), {1, 1}},
        {"the first two pages", ltrb(0, 0, 800, 1200), {0, 2}},
        {"ending on a page top excludes that page", ltrb(0, 0, 800, 1146.5196850393702), {0, 1}},
        {"below every page", ltrb(0, 5000, 800, 6000), {3, 3}},
        {"zero width", ltrb(10, 0, 10, 1200), {0, 0}},
        {"zero height", ltrb(0, 100, 800, 100), {0, 0}},
        {"left of the page column", ltrb(-50, 0, 0, 1200), {0, 0}},
        {"right of the page column", ltrb(793.7007874015749, 0, 900, 1200), {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plan.visiblePageRangeFor(c.viewport), c.range);
    }
    const std::vector<int> indices = [&] {
        std::vector<int> out;
        // The viewport from 1200 to 3000 starts inside page 1, which ends at 2269.04, and ends
        // inside page 2, which starts at 2293.04.
        for (const int i : plan.visiblePageRangeFor(ltrb(0, 1200, 800, 3000)).indices())
            out.push_back(i);
        return out;
    }();
    EXPECT_EQ(indices, (std::vector<int>{1, 2}));

    // One edge is NaN, then right is before left, then bottom is above top. Equal edges are not
    // refused, as the zero width and zero height cases show.
    for (const QRectF &bad : {ltrb(kPlanNaN, 0, 10, 10), ltrb(20, 0, 10, 10), ltrb(0, 20, 10, 10)}) {
        try {
            plan.visiblePageRangeFor(bad);
            ADD_FAILURE() << "no error";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), u"canvasViewport"_s);
            EXPECT_EQ(error.message(), u"Must have finite ordered edges."_s);
        }
    }
}

namespace {

// A paragraph of `lines` lines of `lineHeight`: a page may end after any of them.
EditorFlowBlock paragraph(int key, int lines, double lineHeight)
{
    QList<double> offsets;
    for (int line = 1; line <= lines; ++line)
        offsets.append(line * lineHeight);
    // The height is the last offset itself, not a second calculation, since a block must end
    // exactly at its height. At least one line is needed, or there is no last offset.
    return EditorFlowBlock(key, offsets.last(), offsets);
}

// About twenty pages of paragraphs with an unbreakable block (a table's band) after every
// second one, so most pages end with some room left.
QList<EditorFlowBlock> longDocument()
{
    QList<EditorFlowBlock> blocks;
    // The remainders vary the sizes but give the same document in every run. Key 1 is a paragraph
    // of 3 + 7 = 10 lines of 20 px; key 3 is one piece of 250 + 111 = 361 px. The tallest piece
    // possible is 449 px, so each fits on a page.
    for (int key = 1; key <= 120; ++key)
        blocks.append(key % 3 == 0 ? unbroken(key, 250 + (key * 37) % 200) : paragraph(key, 3 + (key * 7) % 9, 18 + (key % 4) * 2));
    return blocks;
}

// The plan answers through its pages, its flat fragment list and its lookups by key, so all of
// these are compared: an update could repair one of them and leave another stale.
void expectSamePlan(const EditorPagePlan &repaginated, const EditorPagePlan &fresh)
{
    ASSERT_EQ(repaginated.pages().size(), fresh.pages().size());
    for (qsizetype page = 0; page < fresh.pages().size(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(repaginated.pages()[page].index, fresh.pages()[page].index);
        EXPECT_EQ(repaginated.pages()[page].canvasRect, fresh.pages()[page].canvasRect);
        EXPECT_EQ(repaginated.pages()[page].fragments, fresh.pages()[page].fragments);
    }
    EXPECT_EQ(repaginated.fragments(), fresh.fragments());
    for (const EditorFlowBlock &block : fresh.blocks()) {
        SCOPED_TRACE(block.key());
        // std::span has no equality operator, so the fragments are compared one by one.
        EXPECT_TRUE(std::ranges::equal(repaginated.fragmentsForBlock(block.key()), fresh.fragmentsForBlock(block.key())));
        EXPECT_EQ(repaginated.blockHeight(block.key()), block.height());
    }
    EXPECT_EQ(repaginated.canvasHeight(), fresh.canvasHeight());
}

} // namespace

// Each edit is paginated again from the last plan, as the A4 view does per keystroke, and must
// give the plan a fresh pagination of the same blocks gives. The edits move page breaks ahead
// and back, let a block move up onto the page before it, add and remove blocks, and touch the
// first and the last block.
TEST(EditorPagePlan, ARepaginatedPlanIsThePlanOfAFreshPagination)
{
    QList<EditorFlowBlock> blocks = longDocument();
    // Repagination takes the old plan as a shared pointer, because it may hand that same plan
    // back.
    std::shared_ptr<const EditorPagePlan> plan = std::make_shared<const EditorPagePlan>(EditorPagePlan::paginate(blocks, a4()));
    // The edits below look for blocks from page 5 and page 8 on, so the document has to be long
    // enough to have them.
    ASSERT_GE(plan->pages().size(), 15);
    // The first block that starts a page after the fifth, at its top.
    const auto blockStartingPage = [&](int from) {
        // The plan is captured by reference, so the search sees the result of the previous edit. A
        // first fragment with source top 0 means that its block begins on this page instead of
        // continuing from the one before. The result is an index into the block list, not a key,
        // and -1 if no page qualifies.
        for (qsizetype page = from; page < plan->pages().size(); ++page)
            if (plan->pages()[page].fragments.first().sourceTop == 0)
                return plan->pages()[page].fragments.first().blockIndex;
        return -1;
    };
    using Edit = std::function<void(QList<EditorFlowBlock> &)>;
    // This holds for blocks made by paragraph, which have one break offset for each line.
    const auto linesOf = [](const EditorFlowBlock &block) { return int(block.breakOffsets().size()); };
    // The edits build on one another, so their order matters. Index 40 holds key 41, with 11 lines
    // of 20 px: the first edit makes it 240 px tall and the second brings back the original 220.
    // The inserted and the renamed block take keys 500 and 900, outside the 1 to 120 in use,
    // because a duplicate key is refused.
    const std::pair<const char *, Edit> edits[] = {
        {"a paragraph one line longer", [&](QList<EditorFlowBlock> &b) { b[40] = paragraph(b[40].key(), linesOf(b[40]) + 1, 20); }},
        {"the same paragraph a line shorter again",
         [&](QList<EditorFlowBlock> &b) { b[40] = paragraph(b[40].key(), linesOf(b[40]) - 1, 20); }},
        {"a block starting a page shrinks onto the page before",
         [&](QList<EditorFlowBlock> &b) {
             // The index comes from the old plan but fits the list being edited, since the two
             // still match until this edit changes a block.
             const int at = blockStartingPage(5);
             // The assertion returns only from the lambda, leaving the list as it was; the failure
             // is still recorded.
             ASSERT_GE(at, 0);
             b[at] = unbroken(b[at].key(), 4);
         }},
        {"a block starting a page grows at its top and still starts it",
         [&](QList<EditorFlowBlock> &b) {
             const int at = blockStartingPage(8);
             ASSERT_GE(at, 0);
             // Moving every offset down by 60 makes only the first segment taller and keeps the
             // others as they were: 20 and 40 would become 80 and 100. The change therefore lies
             // at the very top of the page.
             QList<double> offsets = b[at].breakOffsets();
             for (double &offset : offsets)
                 offset += 60;
             b[at] = EditorFlowBlock(b[at].key(), offsets.last(), offsets);
         }},
        {"a paragraph twenty lines longer", [&](QList<EditorFlowBlock> &b) { b[20] = paragraph(b[20].key(), 30, 20); }},
        {"a block inserted", [&](QList<EditorFlowBlock> &b) { b.insert(60, paragraph(500, 6, 20)); }},
        {"a block removed", [&](QList<EditorFlowBlock> &b) { b.removeAt(10); }},
        {"the first block taller", [&](QList<EditorFlowBlock> &b) { b[0] = paragraph(b[0].key(), 40, 20); }},
        {"the last block taller", [&](QList<EditorFlowBlock> &b) { b.last() = paragraph(b.last().key(), 45, 20); }},
        {"a block renamed", [&](QList<EditorFlowBlock> &b) { b[30] = EditorFlowBlock(900, b[30].height(), b[30].breakOffsets()); }},
    };
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        edit(blocks);
        // Each round starts from the previous repaginated plan, not from a fresh one, so a mistake
        // that slipped into reused data would carry into the later rounds.
        std::shared_ptr<const EditorPagePlan> repaginated = EditorPagePlan::repaginate(plan, blocks);
        expectSamePlan(*repaginated, EditorPagePlan::paginate(blocks, a4()));
        plan = std::move(repaginated);
    }

    // Unchanged blocks answer the plan itself; a line more in the middle keeps the pages before
    // it and, past the next page with room for the line, the pages after it.
    EXPECT_EQ(EditorPagePlan::repaginate(plan, blocks), plan);
    blocks[70] = paragraph(blocks[70].key(), linesOf(blocks[70]) + 1, 20);
    // Kept apart from plan, which is still needed to see what the two share.
    const std::shared_ptr<const EditorPagePlan> grown = EditorPagePlan::repaginate(plan, blocks);
    expectSamePlan(*grown, EditorPagePlan::paginate(blocks, a4()));
    // Equal contents would not be enough here: isSharedWith is true only when both lists use the
    // same storage, so it proves that the page was reused rather than built again.
    EXPECT_TRUE(grown->pages().first().fragments.isSharedWith(plan->pages().first().fragments));
    EXPECT_TRUE(grown->pages().last().fragments.isSharedWith(plan->pages().last().fragments));
}

TEST(EditorPagePlan, ARepaginationFailsAsAFreshOne)
{
    // A valid plan to start from. Both edits below leave block 1 alone and change only the second
    // entry, so keeping the unchanged beginning must not skip the checks on what follows.
    const QList<EditorFlowBlock> blocks{unbroken(1, 100), unbroken(2, 100)};
    const auto plan = std::make_shared<const EditorPagePlan>(EditorPagePlan::paginate(blocks, a4()));
    // The second block is 1000 px in one piece, more than the body of 986.46.
    EXPECT_THROW(EditorPagePlan::repaginate(plan, {unbroken(1, 100), unbroken(2, 1000)}), EditorUnsplittableSegmentException);
    // The second entry now repeats key 1, which must be refused although its height differs from
    // the first.
    EXPECT_THROW(EditorPagePlan::repaginate(plan, {unbroken(1, 100), unbroken(1, 50)}), EditorPagePlanInputException);
}
