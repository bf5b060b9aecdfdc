/*
 * Checks how a paged layout is prepared in small steps, what it measures again after a change and
 * how measurements pass from one layout to the next. A preparation owns a staging layout, steps it
 * through setup, row measurement and pagination, and hands it over once through `takeResult`;
 * `publishMeasurements` then stores a snapshot in a shared cache with one slot. A later layout
 * reuses the snapshot only if its measurement key matches, and a layout configured repeatedly
 * keeps the rows that did not change. Counters of steps, built paragraphs and decided row heights
 * show how much work was done.
 */
#include "core/errors/errors.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/layout/editor_font_metrics_epoch.h"
#include "editor/preparation/editor_preparation_scheduler.h"
#include "editor/tables/editor_table_layout_preparation.h"
#include "editor/viewport/editor_paged_viewport_layout.h"
#include "editor/viewport/editor_viewport_layout.h"
#include "paged_layout_fixture.h"
#include "support/fake_preparation_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::paged_test;
using orvel::viewport_test::row;
using orvel::viewport_test::thrownMessage;

namespace {

// The unfinished steps a table takes alone: the ones a paged pass yields after.
int unfinishedTableSteps(const DocumentTable &table)
{
    // The table is prepared at the body width of an A4 page, as wide as it can be in the paged
    // pass, so that both take the same number of steps.
    EditorTableLayoutPreparation preparation(-1, EditorPagedViewportLayout::documentTextStyle(), table, 1.0,
                                             EditorPageGeometry::a4().bodyWidth());
    // The step that returns true is not counted. In the paged pass it shares the step in which the
    // row finishes, so it adds no yield of its own.
    int unfinished = 0;
    while (!preparation.step())
        ++unfinished;
    return unfinished;
}

EditorPagedLayoutMeasurementKey baseKey(const EditorDocumentController &controller,
                                        const EditorLayoutConfiguration &configuration)
{
    // The key shares the configuration's row and line start lists instead of copying them, because
    // matching goes by the identity of these lists. Revision 4 and epoch 2 are free choices; only
    // their difference from a changed key matters.
    return EditorPagedLayoutMeasurementKey{.controller = &controller,
                                           .revision = 4,
                                           .rows = configuration.rows,
                                           .lineStarts = configuration.lineStarts,
                                           .width = 900,
                                           .geometry = EditorPageGeometry::a4(),
                                           .baseStyle = EditorPagedViewportLayout::documentTextStyle(),
                                           .textScale = 1.0,
                                           .fontMetricsEpoch = 2,
                                           .hiddenRowKeys = {3},
                                           .foldableHeadingKeys = {1, 2}};
}

// A fresh layout on `cache` prepared for the configuration under the controller's context.
std::unique_ptr<EditorPagedViewportPreparation> preparationOn(const std::shared_ptr<EditorPagedLayoutMeasurementCache> &cache,
                                                              const EditorDocumentController &controller,
                                                              const EditorLayoutConfiguration &configuration,
                                                              EditorPagedViewportLayout **layout = nullptr)
{
    auto fresh = std::make_unique<EditorPagedViewportLayout>(EditorPageGeometry::a4(), cache);
    // The context has to be set before the preparation begins, because the controller and revision
    // are part of the key the cache is asked with.
    fresh->setMeasurementContext(&controller, controller.revision());
    // The pointer is taken before the layout is moved. It stays valid through the preparation and
    // after `takeResult`, as long as whoever owns the layout then keeps it.
    if (layout)
        *layout = fresh.get();
    return EditorPagedViewportLayout::beginPreparation(std::move(fresh), configuration);
}

} // namespace

TEST(EditorPagedLayoutMeasurementKey, MatchesOnlyExactlyTheSameInput)
{
    const EditorDocumentController controller;
    const EditorDocumentController other;
    const EditorLayoutConfiguration configuration = pagedConfiguration(titledRows({u"Bir"_s, u"İki"_s}));
    const EditorPagedLayoutMeasurementKey key = baseKey(controller, configuration);
    struct Case {
        const char *name;
        std::function<void(EditorPagedLayoutMeasurementKey &)> change;
        bool matches;
    };
    // Two rules are mixed here. The sets of row keys are compared by value, so an equal new set
    // matches; the lists of rows and line starts are compared by identity, so even an equal copy
    // does not, which avoids walking long lists. Numbers must be exactly equal, with no tolerance.
    const Case cases[] = {
        {"the same values in new sets", [](auto &k) { k.hiddenRowKeys = QSet<int>{3}; }, true},
        {"a width 0.0001 wider", [](auto &k) { k.width += 0.0001; }, false},
        {"another controller", [&other](auto &k) { k.controller = &other; }, false},
        {"the next revision", [](auto &k) { k.revision += 1; }, false},
        {"equal rows in another list", [](auto &k) { k.rows = std::make_shared<const EditorRowList>(*k.rows); }, false},
        {"equal line starts in another list",
         [](auto &k) { k.lineStarts = std::make_shared<const QList<int>>(*k.lineStarts); }, false},
        {"a wider top margin",
         [](auto &k) {
             const EditorPageGeometry &a4 = EditorPageGeometry::a4();
             k.geometry = EditorPageGeometry(a4.pageWidth(), a4.pageHeight(), a4.marginLeft(), a4.marginTop() + 1e-9,
                                             a4.marginRight(), a4.marginBottom());
         },
         false},
        {"another style", [](auto &k) { k.baseStyle.fontSize = 15.0; }, false},
        {"another text scale", [](auto &k) { k.textScale = 1.1; }, false},
        {"the next font metrics epoch", [](auto &k) { k.fontMetricsEpoch += 1; }, false},
        {"one more hidden row", [](auto &k) { k.hiddenRowKeys.insert(4); }, false},
        {"one foldable heading fewer", [](auto &k) { k.foldableHeadingKeys.remove(2); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorPagedLayoutMeasurementKey changed = key;
        c.change(changed);
        // Asked in both directions, so that a check made for one side only, such as whether one
        // set contains the other, cannot pass.
        EXPECT_EQ(key.matches(changed), c.matches);
        EXPECT_EQ(changed.matches(key), c.matches);
    }
    EditorPagedLayoutMeasurementKey notANumber = key;
    // NaN is not equal to itself, so a key with a NaN width does not even match its own copy, and
    // a layout with such a width measures afresh.
    notANumber.width = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(notANumber.matches(notANumber));
}

TEST(EditorPagedLayoutMeasurementCache, AMismatchEmptiesTheSlotAtOnce)
{
    const EditorDocumentController controller;
    const EditorPagedLayoutMeasurementKey key = baseKey(controller, pagedConfiguration(titledRows({u"Bir"_s})));
    EditorPagedLayoutMeasurementCache cache;
    cache.store(std::make_shared<const EditorPagedLayoutMeasurementSnapshot>(EditorPagedLayoutMeasurementSnapshot{key, {}, {}, {}}));
    // Asked twice, because a hit must leave the snapshot in the slot.
    EXPECT_NE(cache.matching(key), nullptr);
    EXPECT_NE(cache.matching(key), nullptr);

    EditorPagedLayoutMeasurementKey wider = key;
    wider.width += 0.0001;
    // Asking is not a pure read: a key that does not match drops the snapshot, which is why the
    // original key finds nothing afterwards either. There is room for one snapshot only, and a
    // stale one would just hold memory.
    EXPECT_EQ(cache.matching(wider), nullptr);
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_EQ(cache.matching(key), nullptr);
}

TEST(EditorPagedViewportLayout, AReusedSnapshotMeasuresNothingAndAnyOtherWidthMeasuresAll)
{
    // The five rows cover a heading, a paragraph, soft lines, an empty text and a table, so each
    // kind is tried for reuse.
    EditorRowList rows = titledRows({u"Başlık"_s, u"Birinci paragraf"_s, softLines(3), u""_s});
    rows.append(row(5, u"Tablo"_s, {.table = viewport_test::table(u"t"_s, 3, u"Hücre"_s, 2)}));
    const EditorLayoutConfiguration configuration = pagedConfiguration(rows, 1000);
    const EditorDocumentController controller;
    auto cache = std::make_shared<EditorPagedLayoutMeasurementCache>();

    EditorPagedViewportLayout *first = nullptr;
    auto measuring = preparationOn(cache, controller, configuration, &first);
    const int measuringSteps = stepsToFinish(*measuring);
    auto firstLayout = measuring->takeResult();
    // Taking the result does not fill the cache. The caller decides when to publish, so a layout
    // that is prepared but not used leaves the slot alone.
    EXPECT_TRUE(cache->isEmpty()) << "a snapshot waits for publishMeasurements";
    firstLayout->publishMeasurements();
    ASSERT_FALSE(cache->isEmpty());

    // Same controller, revision, list objects, width, style and sets: every row reused,
    // sixteen to a step, so setup, one batch and the pagination.
    EditorPagedViewportLayout *second = nullptr;
    auto reusing = preparationOn(cache, controller, configuration, &second);
    EXPECT_EQ(stepsToFinish(*reusing), 3);
    EXPECT_EQ(second->sourceLayout().paragraphsBuilt(), 0);
    // The pointers are compared, not the contents: an equal table measured again would fail here.
    EXPECT_EQ(second->measuredTableForRow(4), firstLayout->measuredTableForRow(4)) << "the very same measurement";
    EXPECT_EQ(second->pagePlan()->fragments(), firstLayout->pagePlan()->fragments());
    // The layout returned here lives only until the end of this statement, so `second` must not be
    // read below it.
    reusing->takeResult()->publishMeasurements();

    // 0.0001 px wider: the first step finds the stored snapshot stale and drops it.
    EditorLayoutConfiguration wider = configuration;
    wider.width += 0.0001;
    EditorPagedViewportLayout *third = nullptr;
    auto remeasuring = preparationOn(cache, controller, wider, &third);
    // One step is enough, because the cache is asked during setup, before any row is measured.
    EXPECT_FALSE(remeasuring->step());
    EXPECT_TRUE(cache->isEmpty());
    // The 1 is the step already taken above. The same total as the first pass shows that no row
    // was reused.
    EXPECT_EQ(stepsToFinish(*remeasuring) + 1, measuringSteps);
    // Five rows, five paragraphs: the empty one and the table's caption are built too.
    EXPECT_EQ(third->sourceLayout().paragraphsBuilt(), 5);
    EXPECT_NE(third->measuredTableForRow(4), firstLayout->measuredTableForRow(4));
}

TEST(EditorPagedViewportLayout, ATableGeometryOverrideKeepsTheCacheOutOfThePass)
{
    const EditorRowList rows{row(1, u"Tablo"_s, {.table = viewport_test::table(u"t"_s, 2, u"Hücre"_s, 2)})};
    const EditorLayoutConfiguration configuration = pagedConfiguration(rows);
    const EditorDocumentController controller;
    auto cache = std::make_shared<EditorPagedLayoutMeasurementCache>();
    auto measuring = preparationOn(cache, controller, configuration);
    stepsToFinish(*measuring);
    measuring->takeResult()->publishMeasurements();

    // A wider pass would find the stored snapshot stale and drop it, and would store its
    // own: with an override it neither reads nor writes the slot.
    EditorPagedViewportLayout overridden(EditorPageGeometry::a4(), cache);
    overridden.setMeasurementContext(&controller, controller.revision());
    // The override is keyed by row key 1, not by index, and replaces the row's table by a draft.
    // Measurements made with a draft do not belong to the document's own rows, so they must not
    // reach other layouts.
    overridden.setTableGeometryOverrides({{1, rows[0].table()->updateCell(u"t-x0-0"_s, {.text = u"taslak"_s})}});
    EditorLayoutConfiguration wider = configuration;
    wider.width += 1;
    // `configure` runs the whole pass at once and publishes by itself, so an unwanted write to the
    // slot would happen here.
    overridden.configure(wider);
    EXPECT_EQ(overridden.sourceLayout().paragraphsBuilt(), 1);

    // The first pass's snapshot is still there: setup, one reused row, pagination.
    auto reusing = preparationOn(cache, controller, configuration);
    // Three steps are possible only if the snapshot survived. A dropped one would cost the row's
    // layout and line steps again.
    EXPECT_EQ(stepsToFinish(*reusing), 3);
}

TEST(EditorPagedViewportLayout, StepsCostWhatTheirRowsMeasure)
{
    // A paragraph of n lines takes 3n + 2 visual-line steps, an empty one a single step;
    // a measured row costs its layout step, its unfinished line steps and the step its
    // lines (and table) finish in. Setup and pagination cost one step each.
    const DocumentTable table = viewport_test::table(u"t"_s, 3, u"Hücre"_s, 4);
    // Measured here and not written as a number, so the expected totals follow the table
    // preparation if it splits its work differently.
    const int tableSteps = unfinishedTableSteps(table);
    struct Case {
        const char *name;
        EditorRowList rows;
        QSet<int> hidden;
        int steps;
    };
    // For one line, 3 * 1 + 2 = 5 line steps of which 4 are unfinished, so the row costs 2 + 4 and
    // the pass 1 + 6 + 1 = 8. Three soft lines take 11, 10 of them unfinished, and the pass 14. An
    // empty text finishes in its only line step, so just the 2 remain. A hidden row costs nothing.
    const Case cases[] = {
        {"no rows", {}, {}, 2},
        {"one line", titledRows({u"Kısa"_s}), {}, 1 + (2 + 4) + 1},
        {"an empty row", titledRows({u""_s}), {}, 1 + 2 + 1},
        {"three one-line rows", titledRows({u"Bir"_s, u"İki"_s, u"Üç"_s}), {}, 1 + 3 * (2 + 4) + 1},
        {"three soft lines", titledRows({softLines(3)}), {}, 1 + (2 + 10) + 1},
        {"two rows, one hidden", titledRows({u"Açık"_s, u"Gizli"_s}), {2}, 1 + (2 + 4) + 1},
        {"a table row", {row(1, u"Tablo"_s, {.table = table})}, {}, 1 + (2 + 4 + tableSteps) + 1},
        {"a table under an empty caption", {row(1, u""_s, {.table = table})}, {}, 1 + (2 + tableSteps) + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto preparation = EditorPagedViewportLayout::beginPreparation(std::make_unique<EditorPagedViewportLayout>(),
                                                                       pagedConfiguration(c.rows, 900, c.hidden));
        // The count includes the last step, the one that returns true; that is why a document
        // without rows takes 2.
        EXPECT_EQ(stepsToFinish(*preparation), c.steps);
        EXPECT_NE(preparation->takeResult()->pagePlan(), nullptr);
    }
}

TEST(EditorPagedViewportLayout, ReusedRowsGoSixteenToAStep)
{
    const EditorDocumentController controller;
    struct Case {
        int rows;
        int steps;
    };
    // Setup, one step per sixteen rows (a remainder of its own), then the pagination.
    const Case cases[] = {{1, 3}, {15, 3}, {16, 3}, {17, 4}, {40, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        QStringList titles;
        for (int i = 0; i < c.rows; ++i)
            titles.append(u"Satır %1"_s.arg(i));
        const EditorLayoutConfiguration configuration = pagedConfiguration(titledRows(titles));
        auto cache = std::make_shared<EditorPagedLayoutMeasurementCache>();
        // The first pass only fills the cache. Both passes use the same configuration object,
        // since lists built anew would not match the stored key.
        auto measuring = preparationOn(cache, controller, configuration);
        stepsToFinish(*measuring);
        measuring->takeResult()->publishMeasurements();
        auto reusing = preparationOn(cache, controller, configuration);
        EXPECT_EQ(stepsToFinish(*reusing), c.steps);
    }
}

TEST(EditorPagedViewportLayout, YieldsAfterSetupAndAfterEachRowLayout)
{
    auto fresh = std::make_unique<EditorPagedViewportLayout>();
    // Bound before the move, so the test can look into the layout while the preparation owns it.
    EditorPagedViewportLayout &layout = *fresh;
    auto preparation =
        EditorPagedViewportLayout::beginPreparation(std::move(fresh), pagedConfiguration(titledRows({u"Bir"_s, u"İki"_s})));
    EXPECT_TRUE(layout.isStaging());
    EXPECT_EQ(layout.sourceLayout().paragraphsBuilt(), 0) << "nothing runs before the first step";

    // Thirteen unfinished steps: setup builds nothing, then each one-line row takes six. A
    // paragraph is built in the first of its six steps, so the count rises at index 1 and at index
    // 7.
    const std::vector<int> paragraphsAfterStep = {0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
    for (std::size_t step = 0; step < paragraphsAfterStep.size(); ++step) {
        SCOPED_TRACE(step);
        EXPECT_FALSE(preparation->step());
        EXPECT_EQ(layout.sourceLayout().paragraphsBuilt(), paragraphsAfterStep[step]);
        // There is no plan until the very last step, so a half-measured layout cannot be mistaken
        // for a finished one.
        EXPECT_EQ(layout.pagePlan(), nullptr);
    }
    // The fourteenth step paginates and ends the staging state, giving one fragment to each of the
    // two rows.
    EXPECT_TRUE(preparation->step());
    EXPECT_FALSE(layout.isStaging());
    EXPECT_EQ(layout.pagePlan()->fragments().size(), 2);
    EXPECT_TRUE(preparation->step()) << "and on every later call";
}

TEST(EditorPagedViewportLayout, StagingRefusesWhatOnlyAFinishedPassMayDo)
{
    const EditorLayoutConfiguration configuration = pagedConfiguration(titledRows({u"Bir"_s}));
    auto fresh = std::make_unique<EditorPagedViewportLayout>(EditorPageGeometry::a4(),
                                                             std::make_shared<EditorPagedLayoutMeasurementCache>());
    EditorPagedViewportLayout &layout = *fresh;
    auto preparation = EditorPagedViewportLayout::beginPreparation(std::move(fresh), configuration);

    // While it is staging, the layout accepts neither a publish nor a direct `configure`; the
    // preparation alone moves it forward. The messages are compared as well, because the same
    // error type covers several refusals.
    EXPECT_EQ(thrownMessage<StateError>([&] { layout.publishMeasurements(); }), u"An incomplete A4 preparation cannot be cached."_s);
    EXPECT_EQ(thrownMessage<StateError>([&] { layout.configure(configuration); }), u"Cannot configure a staging layout."_s);
    EXPECT_EQ(thrownMessage<StateError>([&] { preparation->takeResult(); }), u"A4 preparation is not complete."_s);
    stepsToFinish(*preparation);
    auto finished = preparation->takeResult();
    // The result is handed over once. A second call finds nothing to give and fails with the same
    // message as a call made too early.
    EXPECT_EQ(thrownMessage<StateError>([&] { preparation->takeResult(); }), u"A4 preparation is not complete."_s);
    // `thrownMessage` gives an empty string when nothing is thrown, so this line says that
    // publishing is now allowed.
    EXPECT_EQ(thrownMessage<StateError>([&] { finished->publishMeasurements(); }), QString());

    // A layout that has been through a pass is no longer fresh, so it cannot be staged again. It
    // is moved into the call, and the test does not touch `finished` after this.
    EXPECT_EQ(thrownMessage<StateError>([&] { EditorPagedViewportLayout::beginPreparation(std::move(finished), configuration); }),
              u"Entry preparation requires a fresh staging layout."_s);
    EXPECT_EQ(thrownMessage<StateError>([] { EditorPagedViewportLayout().publishMeasurements(); }),
              u"An incomplete A4 preparation cannot be cached."_s);
}

TEST(EditorPagedViewportLayout, PublishesItsSnapshotOnlyOnce)
{
    const EditorDocumentController controller;
    auto cache = std::make_shared<EditorPagedLayoutMeasurementCache>();
    EditorPagedViewportLayout layout(EditorPageGeometry::a4(), cache);
    layout.setMeasurementContext(&controller, controller.revision());
    layout.configure(pagedConfiguration(titledRows({u"Bir"_s})));
    // `configure` has already published, which makes the explicit call below the second one.
    ASSERT_FALSE(cache->isEmpty());
    // Storing null empties the slot. If the second publish wrote again, the slot would be full
    // afterwards; it stays empty because the layout has given its snapshot away.
    cache->store(nullptr);
    layout.publishMeasurements();
    EXPECT_TRUE(cache->isEmpty());

    // Without a measurement context there is no key, so nothing to publish.
    EditorPagedViewportLayout contextless(EditorPageGeometry::a4(), cache);
    // It shares the cache that was just emptied, so anything it stored would be seen.
    contextless.configure(pagedConfiguration(titledRows({u"Bir"_s})));
    EXPECT_TRUE(cache->isEmpty());
}

TEST(EditorPagedViewportLayout, CancellingDisposesOnlyALayoutStillBeingPrepared)
{
    const EditorDocumentController controller;
    const EditorLayoutConfiguration configuration = pagedConfiguration(titledRows({u"Bir"_s, u"İki"_s}));
    auto cache = std::make_shared<EditorPagedLayoutMeasurementCache>();

    auto cancelled = preparationOn(cache, controller, configuration);
    // Two steps, setup and the first row's layout, leave the pass in the middle of a row, so
    // cancelling meets a layout with work already in it.
    cancelled->step();
    cancelled->step();
    cancelled->cancel();
    // Cancelling twice is allowed, so an owner need not remember whether it has done so.
    cancelled->cancel();
    EXPECT_EQ(thrownMessage<StateError>([&] { cancelled->step(); }), u"Preparation cancelled or transferred."_s);
    EXPECT_EQ(thrownMessage<StateError>([&] { cancelled->takeResult(); }), u"A4 preparation is not complete."_s);
    EXPECT_TRUE(cache->isEmpty());

    auto taken = preparationOn(cache, controller, configuration);
    stepsToFinish(*taken);
    auto layout = taken->takeResult();
    // After `takeResult` the preparation no longer owns the layout. Cancelling must then leave it
    // alone, or the new owner would hold a disposed one.
    taken->cancel();
    EXPECT_EQ(thrownMessage<StateError>([&] { taken->step(); }), u"Preparation cancelled or transferred."_s);
    EXPECT_EQ(layout->indexAtY(0), 0) << "the taken layout is still usable";
    // Publishing still works after the cancel, which shows that the layout kept its measurements
    // as well as its plan.
    layout->publishMeasurements();
    EXPECT_FALSE(cache->isEmpty());
}

TEST(EditorPagedViewportLayout, PreparesFrameByFrameOnTheSchedulerAndStopsWhenCancelled)
{
    QStringList titles;
    for (int i = 0; i < 30; ++i)
        titles.append(u"Paragraf %1"_s.arg(i));
    // The frames and their scheduler are shared by all cases, so each case first clears the step
    // counts of the one before.
    orvel::testing::FakePreparationFrames frames;

    struct Case {
        const char *name;
        qint64 microsecondsPerStep;
        bool cancelAfterFirstFrame;
    };
    // Both limits are tried apart: at 1 µs a step the budget is far away and the limit of 96 steps
    // ends the frame, while at 1000 µs a step the third one uses up the 3 ms.
    const Case cases[] = {
        {"cheap steps fill a frame up to the step limit", 1, false},
        {"1 ms steps stop at the 3 ms budget", 1000, false},
        {"a cancelled job disposes its layout", 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frames.stepsPerFrame.clear();
        std::unique_ptr<EditorPagedViewportPreparation> preparation =
            EditorPagedViewportLayout::beginPreparation(std::make_unique<EditorPagedViewportLayout>(),
                                                        pagedConfiguration(titledRows(titles)));
        std::unique_ptr<EditorPagedViewportLayout> result;
        bool cancelled = false;
        auto ticket = frames.scheduler.schedule({.isCurrent = [] { return true; },
                                          .step =
                                              [&] {
                                                  // The fake clock moves only here, so the scheduler
                                                  // sees exactly the cost the case gives and the test
                                                  // does not depend on the speed of the machine.
                                                  frames.now += c.microsecondsPerStep;
                                                  return preparation->step();
                                              },
                                          .onComplete = [&] { result = preparation->takeResult(); },
                                          .onCancel =
                                              [&] {
                                                  cancelled = true;
                                                  preparation->cancel();
                                              },
                                          .onError = [](std::exception_ptr error) { std::rethrow_exception(error); }});
        if (c.cancelAfterFirstFrame) {
            // The job needs 182 steps and a frame runs 96 at most, so after one frame it is
            // certain to be unfinished when the ticket is cancelled.
            ASSERT_TRUE(frames.runFrame());
            ticket->cancel();
            frames.runOut();
            EXPECT_TRUE(cancelled);
            EXPECT_EQ(thrownMessage<StateError>([&] { preparation->step(); }), u"Preparation cancelled or transferred."_s);
            EXPECT_EQ(result, nullptr);
            continue;
        }
        frames.runOut();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->pagePlan()->fragments().size(), 30);
        // 30 one-line rows cost 6 steps each, plus setup and pagination: 182 steps.
        int total = 0;
        for (const int steps : frames.stepsPerFrame) {
            EXPECT_LE(steps, c.microsecondsPerStep == 1 ? 96 : 3);
            total += steps;
        }
        // Together the frames run each step once: none is lost or repeated when a frame ends,
        // whatever the limit that ended it.
        EXPECT_EQ(total, 182);
    }
}

TEST(EditorPagedViewportLayout, ConfiguredAgainReusesTablesAndForgetsThemWithTheirOverrides)
{
    const DocumentTable own = viewport_test::table(u"t"_s, 2, u"Hücre"_s, 2);
    const DocumentTable draft = own.updateCell(u"t-x0-0"_s, {.text = u"taslak"_s});
    const DocumentTable foreign = viewport_test::table(u"u"_s, 2, u"Hücre"_s, 2);
    // The hidden row carries the same table as the visible one, so a lookup by table instead of by
    // row would wrongly find a measurement for it.
    const EditorRowList rows{row(1, u"Başlık"_s), row(2, u"Tablo"_s, {.table = own}), row(3, u"Gizli tablo"_s, {.table = own})};
    const EditorLayoutConfiguration configuration = pagedConfiguration(rows, 900, {3});
    EditorPagedViewportLayout layout;
    layout.configure(configuration);
    const auto measured = layout.measuredTableForRow(1);
    ASSERT_NE(measured, nullptr);
    EXPECT_EQ(measured->table(), own);

    layout.configure(configuration);
    EXPECT_EQ(layout.measuredTableForRow(1), measured) << "the same table object is not measured again";

    struct Case {
        const char *name;
        QHash<int, DocumentTable> overrides;
        bool measuredBeforeConfigure;
        DocumentTable shown;
    };
    // The cases run in order on one layout, and each starts from the overrides the one before
    // left. A changed override drops the measurement at once, so there is none until the next
    // `configure`; the same draft object keeps it. An override whose table has another id than the
    // row's is not shown, yet setting it still drops the draft's measurement.
    const Case cases[] = {
        {"a draft of the row's table", {{2, draft}}, false, draft},
        {"the same draft object again", {{2, draft}}, true, draft},
        {"a table under another id is ignored", {{2, foreign}}, false, own},
        {"no override", {}, false, own},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        layout.setTableGeometryOverrides(c.overrides);
        // Checked before `configure`, so that a caller is not given the measurement of a table
        // that is no longer the one shown.
        EXPECT_EQ(layout.measuredTableForRow(1) != nullptr, c.measuredBeforeConfigure);
        layout.configure(configuration);
        ASSERT_NE(layout.measuredTableForRow(1), nullptr);
        EXPECT_EQ(layout.measuredTableForRow(1)->table(), c.shown);
    }

    EXPECT_EQ(layout.measuredTableForRow(0), nullptr) << "a row without a table";
    EXPECT_EQ(layout.measuredTableForRow(2), nullptr) << "a hidden table row";
    // The first index on either side of the three rows. Unlike `isRowVisible`, which answers
    // false, this query throws for an index that is not a row.
    for (const int index : {-1, 3}) {
        SCOPED_TRACE(index);
        // Written out because the error's name is checked, not its message.
        try {
            layout.measuredTableForRow(index);
            ADD_FAILURE() << "no error";
        } catch (const RangeError &error) {
            EXPECT_EQ(error.name(), u"sourceRowIndex"_s);
        }
    }

    // New font metrics make every measured size doubtful, so the measurement goes at once and
    // comes back only with another `configure`.
    layout.invalidateFontMetrics();
    EXPECT_EQ(layout.measuredTableForRow(1), nullptr);
}

TEST(EditorPagedViewportLayout, ConfiguredAgainAfterAKeystrokeMeasuresOnlyTheRowItChanged)
{
    EditorRowList rows = titledRows({u"Başlık"_s, u"Birinci paragraf"_s, softLines(40), u"Son"_s});
    EditorPagedViewportLayout layout;
    layout.configure(pagedConfiguration(rows));
    // The counter keeps growing over the life of a layout, so the checks below compare
    // differences.
    const int built = layout.sourceLayout().paragraphsBuilt();

    // Typing in the long row makes it grow past the page: the plan moves everything after it.
    rows[2] = rows[2].copyWith({.title = rows[2].title() + QChar(0x2028) + softLines(30)});
    layout.configure(pagedConfiguration(rows));
    EXPECT_EQ(layout.sourceLayout().paragraphsBuilt() - built, 1);
    // The count alone would also pass if old positions were kept, so the plan is compared with
    // that of a layout that never saw the earlier text.
    EditorPagedViewportLayout fresh;
    fresh.configure(pagedConfiguration(rows));
    EXPECT_EQ(layout.pagePlan()->fragments(), fresh.pagePlan()->fragments());

    // A character that moves no line keeps the plan itself: no page is paginated again.
    const std::shared_ptr<const EditorPagePlan> plan = layout.pagePlan();
    rows[1] = rows[1].copyWith({.title = rows[1].title() + u"x"_s});
    layout.configure(pagedConfiguration(rows));
    // The same plan object, not just an equal one. Row 1 keeps its height with one more letter, so
    // there is nothing to paginate and holders of the old plan need no update.
    EXPECT_EQ(layout.pagePlan(), plan);
    // A row taken away leaves the plan a fresh layout makes.
    rows.removeAt(1);
    layout.configure(pagedConfiguration(rows));
    EditorPagedViewportLayout shorter;
    shorter.configure(pagedConfiguration(rows));
    EXPECT_EQ(layout.pagePlan()->fragments(), shorter.pagePlan()->fragments());

    // Anything every row is measured with measures them all again.
    EditorLayoutConfiguration scaled = pagedConfiguration(rows);
    // The scale changes every row's size, so no measured paragraph can be kept. Three rows are
    // left after the removal, so three are built.
    scaled.textScale = 1.25;
    const int beforeScale = layout.sourceLayout().paragraphsBuilt();
    layout.configure(scaled);
    EXPECT_EQ(layout.sourceLayout().paragraphsBuilt() - beforeScale, 3);
}

namespace {

// Everything a layout configured edit after edit answers, against a layout configured once
// for the same rows: the plan, each row's top and table block, the row at the middle of every
// fragment and the table rows every band belongs to.
void expectTheAnswersOfAFreshLayout(EditorPagedViewportLayout &edited, const EditorLayoutConfiguration &configuration)
{
    EditorPagedViewportLayout fresh;
    fresh.configure(configuration);
    const QList<EditorFlowBlock> &blocks = fresh.pagePlan()->blocks();
    // The sizes have to agree before the loop indexes both lists. An ASSERT leaves only this
    // helper, not the test that calls it, so the edits that follow are still tried.
    ASSERT_EQ(edited.pagePlan()->blocks().size(), blocks.size());
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const EditorFlowBlock &block = edited.pagePlan()->blocks()[i];
        ASSERT_TRUE(block == blocks[i]) << "block " << i << ": key " << block.key() << " of " << block.height()
                                        << " px, not " << blocks[i].key() << " of " << blocks[i].height() << " px";
    }
    EXPECT_EQ(edited.pagePlan()->fragments(), fresh.pagePlan()->fragments());
    for (int i = 0; i < fresh.rows().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(edited.isRowVisible(i), fresh.isRowVisible(i));
        EXPECT_DOUBLE_EQ(edited.rowTop(i), fresh.rowTop(i));
        const auto table = fresh.measuredTableForRow(i);
        const auto editedTable = edited.measuredTableForRow(i);
        // Both tables are there or neither is, so the non-null check on one below is enough to
        // read the other.
        ASSERT_EQ(editedTable != nullptr, table != nullptr);
        if (table) {
            EXPECT_EQ(editedTable->blockKey(), table->blockKey());
        }
    }
    for (const EditorPageFragment &fragment : fresh.pagePlan()->fragments()) {
        // The middle of a fragment lies clearly inside it, so rounding at an edge cannot give a
        // neighbouring row.
        const double y = fragment.canvasRect.center().y();
        EXPECT_EQ(edited.indexAtY(y), fresh.indexAtY(y)) << "at y " << y;
    }
    // One range over the whole document compares the bands of all pages at once, including the row
    // each one belongs to. An inserted or removed row shifts these indices even for tables that
    // were not measured again.
    EXPECT_EQ(edited.tableBandsForRange(0, fresh.totalHeight()), fresh.tableBandsForRange(0, fresh.totalHeight()));
}

} // namespace

TEST(EditorPagedViewportLayout, ALayoutConfiguredEditAfterEditAnswersAsAFreshOne)
{
    // Pages of paragraphs, list items and tables, so edits move breaks, labels and table blocks.
    EditorRowList rows;
    int key = 1;
    // Each section adds five rows: a heading, a paragraph, two numbered items and a table. Section
    // s therefore starts at index 5 * s, and a row's key is its index + 1 until rows are inserted
    // or removed.
    for (int section = 0; section < 12; ++section) {
        rows.append(row(key++, u"Bölüm %1"_s.arg(section), {.textFormat = viewport_test::blockFormat({}, 2)}));
        rows.append(row(key++, softLines(6)));
        for (int item = 0; item < 2; ++item)
            rows.append(row(key++, u"Madde %1"_s.arg(item),
                            {.textFormat = viewport_test::blockFormat(viewport_test::listStyle(DocumentListStyle::numbered))}));
        rows.append(row(key++, u"Tablo %1"_s.arg(section),
                        {.table = viewport_test::table(u"t%1"_s.arg(section), 3, u"Hücre"_s, 2)}));
    }
    // After the insertion and the removal below, keys and indices no longer go together, so later
    // edits look their row up by key. The key must exist, as -1 is not a usable index.
    const auto indexOf = [&rows](int rowKey) {
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].key() == rowKey)
                return i;
        return -1;
    };
    QSet<int> hidden;
    EditorPagedViewportLayout layout;
    layout.configure(pagedConfiguration(rows, 900, hidden));
    ASSERT_GE(layout.pagePlan()->pages().size(), 4);

    using Edit = std::function<void()>;
    // The order matters: each edit works on the rows the earlier ones left, and the plain indices
    // hold only at their place in the list. Index 6 is section 1's paragraph and index 9 its
    // table, so the cell id starts with t1; index 12 is section 2's first item.
    const std::pair<const char *, Edit> edits[] = {
        {"a character typed", [&] { rows[16] = rows[16].copyWith({.title = rows[16].title() + u"x"_s}); }},
        {"a paragraph thirty lines longer",
         [&] { rows[6] = rows[6].copyWith({.title = rows[6].title() + QChar(0x2028) + softLines(30)}); }},
        {"a cell of a table typed into",
         [&] {
             const DocumentTable &table = *rows[9].table();
             rows[9] = rows[9].copyWith({.table = table.updateCell(u"t1-x1-0"_s, {.text = softLines(4)})});
         }},
        {"the same paragraph shorter again", [&] { rows[6] = rows[6].copyWith({.title = softLines(6)}); }},
        {"a list item turned into a paragraph, which renumbers the next",
         [&] { rows[12] = rows[12].copyWith({.textFormat = DocumentTextFormat()}); }},
        {"a paragraph inserted", [&] { rows.insert(20, row(500, softLines(3))); }},
        {"a table taken out of its row", [&] { rows[4] = row(rows[4].key(), rows[4].title()); }},
        {"a row removed", [&] { rows.removeAt(2); }},
        {"a section folded", [&] { hidden = {rows[indexOf(21)].key(), rows[indexOf(22)].key()}; }},
        {"a character typed after the fold", [&] { rows[indexOf(23)] = rows[indexOf(23)].copyWith({.title = u"Yeni"_s}); }},
        {"a cell typed into after the fold",
         [&] {
             // Key 25 is the last row of section 4, since 4 * 5 + 5 = 25, which is why the cell
             // belongs to table t4.
             const int at = indexOf(25);
             rows[at] = rows[at].copyWith({.table = rows[at].table()->updateCell(u"t4-x0-1"_s, {.text = u"x"_s})});
         }},
        {"a table put into a row", [&] { rows[0] = rows[0].copyWith({.table = viewport_test::table(u"yeni"_s, 2)}); }},
        {"the last paragraph typed into", [&] { rows.last() = rows.last().copyWith({.title = softLines(40)}); }},
    };
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        const EditorLayoutConfiguration configuration = pagedConfiguration(rows, 900, hidden);
        // The same layout is configured again and again, so a leftover from one edit can also
        // surface several edits later. Comparing after each one names the edit that caused it.
        layout.configure(configuration);
        expectTheAnswersOfAFreshLayout(layout, configuration);
    }
}

TEST(EditorPagedViewportLayout, TheFirstKeystrokeAfterAnOpeningGoesOverOnlyTheRowItChanged)
{
    EditorRowList rows = titledRows({u"Başlık"_s, u"Birinci paragraf"_s, softLines(12), u"Son"_s});
    rows.append(row(5, u"Madde"_s, {.textFormat = viewport_test::blockFormat(viewport_test::listStyle(DocumentListStyle::numbered))}));
    const EditorDocumentController controller;
    auto cache = std::make_shared<EditorPagedLayoutMeasurementCache>();
    // A layout measured afresh starts its rows at height 0, one reusing a snapshot at their
    // estimates: either way the key must not send the layout over every row again.
    const EditorLayoutConfiguration opened = pagedConfiguration(rows);
    auto measured = preparationOn(cache, controller, opened);
    stepsToFinish(*measured);
    std::unique_ptr<EditorPagedViewportLayout> fresh = measured->takeResult();
    // Publishing fills the slot that the second opening reads, so it has to come before the next
    // preparation is stepped.
    fresh->publishMeasurements();
    auto reusing = preparationOn(cache, controller, opened);
    stepsToFinish(*reusing);
    std::unique_ptr<EditorPagedViewportLayout> reused = reusing->takeResult();
    // Without this check a missed cache would turn the second case into a copy of the first.
    ASSERT_EQ(reused->sourceLayout().paragraphsBuilt(), 0) << "the second opening reuses the snapshot";

    // Typed into a copy, so both layouts start from the same opened rows and get the same change.
    EditorRowList typed = rows;
    typed[2] = typed[2].copyWith({.title = typed[2].title() + u"x"_s});
    for (const auto &[name, layout] : {std::pair{"measured afresh", fresh.get()}, std::pair{"reused", reused.get()}}) {
        SCOPED_TRACE(name);
        // Two counters are needed: a layout could build a single paragraph and still go over the
        // height of every row, which would make typing slow in a long document.
        const int decided = layout->sourceLayout().rowHeightsDecided();
        const int built = layout->sourceLayout().paragraphsBuilt();
        const EditorLayoutConfiguration configuration = pagedConfiguration(typed);
        layout->configure(configuration);
        EXPECT_EQ(layout->sourceLayout().rowHeightsDecided() - decided, 1);
        EXPECT_EQ(layout->sourceLayout().paragraphsBuilt() - built, 1);
        // Skipping rows is right only if the result is the same, so the answers are compared with
        // those of a full pass.
        expectTheAnswersOfAFreshLayout(*layout, configuration);
    }
}

TEST(EditorPagedViewportLayout, GivesTableBlocksNegativeKeysPastEveryRowKey)
{
    // Row keys -1 and -3 are taken, the hidden one's too: the tables get -2, -4 and -5.
    const EditorRowList rows{row(-1, u"A"_s, {.table = viewport_test::table(u"a"_s, 1, u"Hücre"_s, 1)}), row(-3, u"B"_s, {.table = viewport_test::table(u"b"_s, 1, u"Hücre"_s, 1)}),
                             row(7, u"C"_s, {.table = viewport_test::table(u"c"_s, 1, u"Hücre"_s, 1)}), row(-4, u"Gizli"_s)};
    // Table blocks share the plan with rows and are looked up by key, so a key used twice would
    // mix their fragments.
    EditorPagedViewportLayout layout;
    layout.configure(pagedConfiguration(rows, 900, {-4}));
    // The free negative keys are handed out downwards: -1 is a row, so the first table gets -2; -3
    // is a row and -4 the hidden row, so the second gets -5 and the third -6.
    EXPECT_EQ(layout.measuredTableForRow(0)->blockKey(), -2);
    EXPECT_EQ(layout.measuredTableForRow(1)->blockKey(), -5);
    EXPECT_EQ(layout.measuredTableForRow(2)->blockKey(), -6);
    // Each table follows its caption.
    QList<int> order;
    for (const EditorPageFragment &fragment : layout.pagePlan()->fragments())
        order.append(fragment.blockKey);
    // The hidden row has no fragment, so -4 does not appear here although its key counts as taken.
    EXPECT_EQ(order, (QList<int>{-1, -2, -3, -5, 7, -6}));
}

TEST(EditorPagedViewportLayout, CentresThePagesInAWideViewport)
{
    const double pageWidth = EditorPageGeometry::a4().pageWidth();
    struct Case {
        double width;
        double originX;
    };
    // Only space to spare is halved and put on the left. At the page's own width, in a narrower
    // viewport and for NaN the origin is 0, so it does not turn negative and push the page's left
    // edge out of reach.
    const Case cases[] = {{1200, (1200 - pageWidth) / 2}, {pageWidth, 0}, {500, 0},
                          {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EditorPagedViewportLayout layout;
        layout.configure(pagedConfiguration({}, c.width));
        EXPECT_DOUBLE_EQ(layout.pageOriginX(), c.originX);
        EXPECT_EQ(layout.pagePlan()->pages().size(), 1) << "an empty document still has its page";
    }
}

TEST(EditorPagedViewportLayout, ANewFontMetricsEpochMeasuresAgain)
{
    const EditorDocumentController controller;
    const EditorLayoutConfiguration configuration = pagedConfiguration(titledRows({u"Bir"_s, u"İki"_s}));
    auto cache = std::make_shared<EditorPagedLayoutMeasurementCache>();
    auto measuring = preparationOn(cache, controller, configuration);
    const int measuringSteps = stepsToFinish(*measuring);
    measuring->takeResult()->publishMeasurements();

    // The epoch is shared by the whole process and stays advanced after this test, so other tests
    // must not count on a certain value.
    editorDocumentFontMetricsEpochListenable().advance();
    auto again = preparationOn(cache, controller, configuration);
    // The cache is not told about the new epoch. The next pass finds the stored key out of date by
    // itself and takes as many steps as the first one, so no row is reused.
    EXPECT_EQ(stepsToFinish(*again), measuringSteps);
}

TEST(EditorPagedViewportLayout, DisposeForgetsThePlanAndTheQueriesFailWithoutOne)
{
    auto layout = configuredLayout(pagedConfiguration(titledRows({u"Bir"_s})));
    // After this the object still exists but answers nothing: queries fail for want of a plan, as
    // they do on a layout that was never configured.
    layout->dispose();
    EXPECT_EQ(layout->pagePlan(), nullptr);
    const QString noPlan = u"EditorPagedViewportLayout has no page plan."_s;
    EXPECT_EQ(thrownMessage<StateError>([&] { layout->totalHeight(); }), noPlan);
    EXPECT_EQ(thrownMessage<StateError>([&] { layout->measureRange(0, 100); }), noPlan);
    EXPECT_EQ(thrownMessage<StateError>([] { EditorPagedViewportLayout().indexAtY(0); }), noPlan);
    // Disposal is final. `configure` refuses with a different message from the queries, so a
    // disposed layout can be told from one that has no plan yet.
    EXPECT_EQ(thrownMessage<StateError>([&] { layout->configure(pagedConfiguration({})); }), u"EditorViewportLayout is disposed."_s);
}
