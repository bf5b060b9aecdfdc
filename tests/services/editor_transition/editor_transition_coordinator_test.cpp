/*
 * Drives the editor transition coordinator through its phases with scripted editors, a manual
 * clock and a binding the test can change at will. A run freezes the editors, checkpoints them,
 * runs the operation, and then resumes them on the same binding or retires them on a new one. The
 * rig supplies the callbacks and counts their calls, while a listener records the phases. A table
 * covers the outcomes of a single run; separate tests cover overlapping runs, late editors,
 * recovery retries and the membership that admits an editor.
 */
#include "services/editor_transition/editor_transition_coordinator.h"
#include "services/editor_transition/editor_transition_membership.h"
#include "core/errors/errors.h"
#include "services/close/manual_delay.h"
#include "editor_transition_fakes.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

using testing::bindingAt;
using testing::FakeEditor;
using testing::FakeEditorScript;
using Phase = EditorTransitionPhase;
using Status = EditorTransitionStatus;

// The enum value is used directly as the index, so the names must stay in the declaration order of
// EditorTransitionPhase, and a new phase needs its entry at the same position.
QString phaseName(Phase phase)
{
    static const char *const names[] = {"idle", "freezing", "checkpointing", "committing", "rebinding",
                                        "recoveryRequired"};
    return QString::fromLatin1(names[static_cast<int>(phase)]);
}

// The two throwing variants differ only in whether markMutationDispatched() was called first. That
// call decides between blocked, where the editors resume, and recoveryRequired, where they stay
// frozen.
enum class Operation { returns, rebinds, throwsBeforeDispatch, throwsAfterDispatch };

// A coordinator with a binding the test controls, fake editors and an operation that counts.
struct TransitionRig {
    // Declared before the coordinator because its delay is passed into the options there. Time
    // moves only through advance(), so the 30 s limit is tested without waiting.
    testing::ManualDelay clock;
    std::shared_ptr<EditorTransitionCoordinator> coordinator = std::make_shared<EditorTransitionCoordinator>(
        EditorTransitionCoordinatorOptions{.participantTimeLimit = 30s, .delay = clock.delay()});
    std::vector<std::shared_ptr<FakeEditor>> editors;
    // Handed out afresh on each read, so assigning it in the middle of a run makes the
    // coordinator's next read see a different owner or generation.
    EditorTransitionBinding binding = bindingAt(0);
    Operation operation = Operation::returns;
    EditorTransitionRecoveryDecision decision;
    // While set, the recovery callback returns this open future instead of the decision above,
    // which keeps a retry running until the test completes it.
    std::optional<UiPromise<EditorTransitionRecoveryDecision>> heldDecision;
    // Outlives the operation on purpose, so that a test can try to dispatch after the window has
    // closed.
    std::optional<EditorTransitionCommitContext> keptContext;
    int reads = 0;
    int operations = 0;
    int rebinds = 0;
    int decisions = 0;
    QStringList phases;

    TransitionRig()
    {
        // The listener captures this, so a rig must stay where it was built. Consecutive
        // notifications in the same phase are folded into one entry, and the idle before the first
        // run is not recorded, which is why the expected lists begin with freezing.
        coordinator->addListener([this] {
            const QString now = phaseName(coordinator->phase());
            if (phases.isEmpty() || phases.back() != now)
                phases << now;
        });
    }

    // Registers the editor at once, so it belongs to the set before the next run. The name counts
    // from 1: with an empty list the first editor is "editor-1".
    std::shared_ptr<FakeEditor> addEditor(FakeEditorScript script = {})
    {
        auto editor = std::make_shared<FakeEditor>(u"editor-%1"_s.arg(editors.size() + 1), script);
        editors.push_back(editor);
        coordinator->registerParticipant(editor);
        return editor;
    }

    // The callbacks are, in order, the operation, the reader of the current binding, the rebind
    // step and the recovery decision. Apart from held answers they return ready futures, so a run
    // proceeds without an event loop.
    UiFuture<EditorTransitionResult<int>> run()
    {
        return coordinator->run<int>(
            [this](EditorTransitionCommitContext context) -> UiFuture<int> {
                // Counted before either throw, so an operation that fails still counts as having
                // run.
                ++operations;
                keptContext = context;
                if (operation == Operation::throwsBeforeDispatch)
                    throw StateError(u"refused before anything changed"_s);
                // From here on a failure can no longer be treated as harmless, because something
                // may already have changed.
                context.markMutationDispatched();
                if (operation == Operation::throwsAfterDispatch)
                    throw StateError(u"failed half-way"_s);
                // The change the coordinator detects by reading the binding again: generation 0
                // with device-a becomes generation 1 with device-b, which leads to rebinding
                // instead of resuming.
                if (operation == Operation::rebinds)
                    binding = bindingAt(binding.databaseGeneration() + 1, u"device-b"_s);
                return UiFuture<int>::ready(7);
            },
            [this] {
                ++reads;
                return UiFuture<EditorTransitionBinding>::ready(binding);
            },
            [this](const EditorTransitionBinding &) {
                ++rebinds;
                return UiFuture<void>::ready();
            },
            [this] {
                ++decisions;
                if (heldDecision)
                    return heldDecision->future();
                return UiFuture<EditorTransitionRecoveryDecision>::ready(decision);
            });
    }

    int resumed() const { return count(&FakeEditor::resumes); }
    int retired() const { return count(&FakeEditor::retirements); }
    // Takes a pointer to a counter member, so one loop serves both resumes and retirements. Only
    // editors added through addEditor() are included; one registered directly has to be checked by
    // itself.
    int count(int FakeEditor::*field) const
    {
        int total = 0;
        for (const auto &editor : editors)
            total += (*editor).*field;
        return total;
    }
};

struct TransitionCase {
    const char *name;
    std::vector<FakeEditorScript> editors;
    Operation operation;
    Status status;
    const char *phases; // the phases the listeners saw, in order
    bool operationRan;
    int resumed; // resume() calls over all editors
    int retired;
    qint64 rebindEpoch;
    // Set for cases that end only when the participant time limit expires; the other cases must be
    // done as soon as run() returns.
    bool waitsForWatchdog = false;
};

// The totals also pin down partial work. When the second editor's resume fails, the first has
// already resumed, so the total is 1 and the run needs recovery. When the second retirement is
// refused, one editor is retired but the rebind epoch stays 0, since the rebind did not finish.
const TransitionCase kTransitionCases[] = {
    {"no editors, binding kept", {}, Operation::returns, Status::completed,
     "freezing checkpointing committing idle", true, 0, 0, 0},
    {"no editors, binding changed", {}, Operation::rebinds, Status::completed,
     "freezing checkpointing committing rebinding idle", true, 0, 0, 1},
    {"editors resume on the same binding", {{}, {}}, Operation::returns, Status::completed,
     "freezing checkpointing committing idle", true, 2, 0, 0},
    {"editors retire on a new binding", {{}, {}}, Operation::rebinds, Status::completed,
     "freezing checkpointing committing rebinding idle", true, 0, 2, 1},
    {"pause refused", {{}, {.paused = false}}, Operation::returns, Status::blocked, "freezing idle", false, 2, 0, 0},
    {"pause that never answers", {{}, {.paused = std::nullopt}}, Operation::returns, Status::blocked,
     "freezing idle", false, 2, 0, 0, true},
    {"checkpoint false", {{}, {.checkpoint = false}}, Operation::returns, Status::blocked,
     "freezing checkpointing idle", false, 2, 0, 0},
    {"checkpoint that never answers", {{.checkpoint = std::nullopt}, {}}, Operation::returns, Status::blocked,
     "freezing checkpointing idle", false, 2, 0, 0, true},
    {"refused pause of an editor that cannot resume", {{.paused = false, .canResume = false}}, Operation::returns,
     Status::recoveryRequired, "freezing recoveryRequired", false, 0, 0, 0},
    {"freeze throws", {{}, {.freezeThrows = true}}, Operation::returns, Status::recoveryRequired,
     "freezing recoveryRequired", false, 0, 0, 0},
    {"operation throws before dispatch", {{}, {}}, Operation::throwsBeforeDispatch, Status::blocked,
     "freezing checkpointing committing idle", true, 2, 0, 0},
    {"operation throws after dispatch", {{}, {}}, Operation::throwsAfterDispatch, Status::recoveryRequired,
     "freezing checkpointing committing recoveryRequired", true, 0, 0, 0},
    {"resume fails after the operation", {{}, {.resumes = false}}, Operation::returns, Status::recoveryRequired,
     "freezing checkpointing committing recoveryRequired", true, 1, 0, 0},
    {"retirement refused", {{}, {.retires = false}}, Operation::rebinds, Status::recoveryRequired,
     "freezing checkpointing committing rebinding recoveryRequired", true, 0, 1, 0},
};

TEST(EditorTransitionCoordinator, StateTable)
{
    for (const TransitionCase &c : kTransitionCases) {
        SCOPED_TRACE(c.name);
        TransitionRig rig;
        for (const FakeEditorScript &script : c.editors)
            rig.addEditor(script);
        rig.operation = c.operation;
        // Read after the editors were added, so the difference checked below comes from the
        // transition alone. A rebind raises the version by 1, whether two editors retire or there
        // are none.
        const qint64 membership = rig.coordinator->membershipVersion();

        const auto result = rig.run();
        if (c.waitsForWatchdog) {
            // One millisecond short of the limit, 29999 of 30000, the run must still be open; the
            // next millisecond ends it. This catches a limit that is too short as well as one that
            // is too long.
            rig.clock.advance(29999ms);
            EXPECT_FALSE(result.isDone()) << "the bound is 30 s";
            EXPECT_NE(rig.coordinator->phase(), Phase::idle);
            rig.clock.advance(1ms);
        }
        ASSERT_TRUE(result.isDone());
        EXPECT_EQ(result.get().status, c.status);
        // Only a completed run carries the operation's value. An operation that returned before a
        // failed resume still yields a result without one.
        EXPECT_EQ(result.get().value.has_value(), c.status == Status::completed);
        EXPECT_EQ(rig.phases.join(u' ').toStdString(), c.phases);
        EXPECT_EQ(rig.operations, c.operationRan ? 1 : 0);
        EXPECT_EQ(rig.resumed(), c.resumed);
        EXPECT_EQ(rig.retired(), c.retired);
        EXPECT_EQ(rig.coordinator->rebindEpoch(), c.rebindEpoch);
        // Editors may be admitted again after completed and blocked, which both end at idle, but
        // not while an outcome is open.
        EXPECT_EQ(rig.coordinator->canAdmit(), c.status != Status::recoveryRequired);
        if (c.rebindEpoch == 1) {
            EXPECT_EQ(rig.coordinator->membershipVersion(), membership + 1);
            for (const auto &editor : rig.editors)
                EXPECT_FALSE(rig.coordinator->isRegistered(editor)) << "retired editors leave the set";
        }
        if (c.status == Status::completed || c.status == Status::blocked) {
            EXPECT_EQ(rig.coordinator->phase(), Phase::idle);
        }
    }
}

TEST(EditorTransitionCoordinator, ARunDuringAnotherIsBusyAndCallsNothing)
{
    TransitionRig rig;
    rig.addEditor({.paused = std::nullopt});
    const auto first = rig.run();
    ASSERT_EQ(rig.coordinator->phase(), Phase::freezing);
    // The first run has already frozen the editor, so the comparison uses the counts from this
    // moment rather than zero.
    const int reads = rig.reads;
    const int freezes = rig.editors.front()->freezes;

    const auto second = rig.run();
    ASSERT_TRUE(second.isDone());
    EXPECT_EQ(second.get().status, Status::busy);
    EXPECT_EQ(rig.reads, reads);
    EXPECT_EQ(rig.editors.front()->freezes, freezes);
    EXPECT_EQ(rig.operations, 0);

    // Answering the held pause lets the first run finish within this call, which shows that the
    // refused second run did not disturb it.
    rig.editors.front()->last->pausedAnswer.complete(true);
    ASSERT_TRUE(first.isDone());
    EXPECT_EQ(first.get().status, Status::completed);
    EXPECT_EQ(first.get().value, 7);
}

TEST(EditorTransitionCoordinator, BindingChangedBeforeTheCommitWindowNeedsRecovery)
{
    TransitionRig rig;
    rig.addEditor({.checkpoint = std::nullopt});
    const auto result = rig.run();
    ASSERT_EQ(rig.coordinator->phase(), Phase::checkpointing);
    // The owner changes while the checkpoint is pending. Once the checkpoint answers, the
    // coordinator finds device-signed-in-meanwhile where it started with device-a, so the
    // operation never runs, and resuming is ruled out as well.
    rig.binding = bindingAt(0, u"device-signed-in-meanwhile"_s);
    rig.editors.front()->last->checkpointAnswer.complete(true);

    ASSERT_TRUE(result.isDone());
    EXPECT_EQ(result.get().status, Status::recoveryRequired);
    EXPECT_EQ(rig.operations, 0);
    EXPECT_EQ(rig.resumed(), 0) << "cancelling resumes only under the same binding";
}

TEST(EditorTransitionCoordinator, DispatchIsRefusedOutsideTheWindowAndAfterAnEditorJoined)
{
    TransitionRig rig;
    rig.addEditor();
    ASSERT_EQ(rig.run().get().status, Status::completed);
    ASSERT_TRUE(rig.keptContext);
    try {
        // The kept context still exists, but its run has completed, so the call must throw instead
        // of permitting a change.
        rig.keptContext->markMutationDispatched();
        FAIL() << "dispatched after the operation";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), u"Editör geçişinin işlem aralığı kapalı."_s);
    }

    // An editor that opens while the operation runs is frozen into the attempt at once, and
    // the operation may no longer start changing anything.
    TransitionRig joined;
    joined.addEditor();
    QString refusal;
    // Registered directly rather than through addEditor(), so joined.resumed() leaves it out and
    // its own counters are checked separately.
    auto late = std::make_shared<FakeEditor>(u"late"_s);
    const auto result = joined.coordinator->run<int>(
        [&](EditorTransitionCommitContext context) -> UiFuture<int> {
            joined.coordinator->registerParticipant(late);
            // The message is noted and the exception passed on, so the coordinator sees the
            // operation fail. As the dispatch was refused, the run ends as blocked and both the
            // first and the late editor resume.
            try {
                context.markMutationDispatched();
            } catch (const StateError &error) {
                refusal = error.message();
                throw;
            }
            return UiFuture<int>::ready(1);
        },
        [&] { return UiFuture<EditorTransitionBinding>::ready(joined.binding); },
        [](const EditorTransitionBinding &) { return UiFuture<void>::ready(); },
        [] { return UiFuture<EditorTransitionRecoveryDecision>::ready({}); });
    EXPECT_EQ(refusal, u"İşlem başlamadan editör sahipliği değişti."_s);
    EXPECT_EQ(late->freezes, 1);
    EXPECT_EQ(result.get().status, Status::blocked);
    EXPECT_EQ(late->resumes, 1);
    EXPECT_EQ(joined.resumed(), 1);
}

TEST(EditorTransitionCoordinator, RecoveryRetryStaysUntilTheOutcomeIsEstablished)
{
    TransitionRig rig;
    rig.addEditor();
    rig.addEditor();
    rig.operation = Operation::throwsAfterDispatch;
    ASSERT_EQ(rig.run().get().status, Status::recoveryRequired);

    // A retry outside recoveryRequired, or beside one already running, answers false at once.
    rig.heldDecision = UiPromise<EditorTransitionRecoveryDecision>();
    const auto first = rig.coordinator->retryRecovery();
    EXPECT_TRUE(rig.coordinator->isRetrying());
    const auto second = rig.coordinator->retryRecovery();
    ASSERT_TRUE(second.isDone());
    EXPECT_FALSE(second.get());
    EXPECT_EQ(rig.decisions, 1);
    // An unresolved decision ends the retry with false but leaves the phase as it was, so another
    // retry can follow.
    rig.heldDecision->complete({EditorTransitionRecoveryAction::unresolved, std::nullopt});
    ASSERT_TRUE(first.isDone());
    EXPECT_FALSE(first.get());
    EXPECT_FALSE(rig.coordinator->isRetrying()) << "the button is enabled again";
    EXPECT_EQ(rig.coordinator->phase(), Phase::recoveryRequired);
    EXPECT_EQ(rig.run().get().status, Status::busy) << "no transition while the outcome is open";
    // From here on retries take rig.decision, which is ready immediately.
    rig.heldDecision.reset();

    // A decision verified against another binding than the one now read settles nothing.
    rig.binding = bindingAt(1, u"device-b"_s);
    // The generation matches, 1 on both sides, but device-c is not the device-b now read. A
    // matching generation alone is not enough to retire the editors.
    rig.decision = {EditorTransitionRecoveryAction::retireAndRebind, bindingAt(1, u"device-c"_s)};
    EXPECT_FALSE(rig.coordinator->retryRecovery().get());
    EXPECT_EQ(rig.retired(), 0);

    rig.decision = {EditorTransitionRecoveryAction::retireAndRebind, rig.binding};
    EXPECT_TRUE(rig.coordinator->retryRecovery().get());
    EXPECT_EQ(rig.coordinator->phase(), Phase::idle);
    EXPECT_EQ(rig.coordinator->rebindEpoch(), 1);
    EXPECT_EQ(rig.retired(), 2);
    EXPECT_EQ(rig.resumed(), 0);
    // The failed retries leave no trace in this list: recoveryRequired appears once, and only the
    // settled retry goes on through rebinding to idle.
    EXPECT_EQ(rig.phases.join(u' ').toStdString(),
              "freezing checkpointing committing recoveryRequired rebinding idle");
    EXPECT_FALSE(rig.coordinator->retryRecovery().get()) << "nothing to retry at idle";
}

TEST(EditorTransitionCoordinator, RecoveryResumesOnlyEditorsThatWereNeverDisturbed)
{
    struct Case {
        const char *name;
        FakeEditorScript second;
        Operation operation;
        bool settles;
        // Total over the run and its retry. In the second case the 1 comes from the run itself,
        // and the retry must not add to it.
        int resumed;
    } cases[] = {
        {"failed after dispatch, old binding verified", {}, Operation::throwsAfterDispatch, true, 2},
        // The first editor already runs again while the second did not: both were frozen
        // afresh, so nothing proves they still hold what was checkpointed.
        {"a resume failed half-way", {.resumes = false}, Operation::returns, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransitionRig rig;
        rig.addEditor();
        rig.addEditor(c.second);
        rig.operation = c.operation;
        ASSERT_EQ(rig.run().get().status, Status::recoveryRequired);
        // Removes the editor's own refusal before the retry, so a retry that still fails does so
        // because of what happened during the run.
        rig.editors[1]->script.resumes = true;
        rig.decision = {EditorTransitionRecoveryAction::resumeVerifiedSameOwner, rig.binding};
        EXPECT_EQ(rig.coordinator->retryRecovery().get(), c.settles);
        EXPECT_EQ(rig.resumed(), c.resumed);
        EXPECT_EQ(rig.coordinator->phase(), c.settles ? Phase::idle : Phase::recoveryRequired);
        EXPECT_EQ(rig.coordinator->rebindEpoch(), 0);
    }
}

TEST(EditorTransitionCoordinator, AFrozenEditorThatCouldNotBeFrozenIsNeverSettledByARetry)
{
    TransitionRig rig;
    rig.addEditor({.freezeThrows = true});
    ASSERT_EQ(rig.run().get().status, Status::recoveryRequired);
    rig.decision = {EditorTransitionRecoveryAction::resumeVerifiedSameOwner, rig.binding};
    EXPECT_FALSE(rig.coordinator->retryRecovery().get());
    // The retry gives up before asking for a decision: no verified binding could make up for an
    // editor that never delivered a pause.
    EXPECT_EQ(rig.decisions, 0);
    EXPECT_EQ(rig.coordinator->phase(), Phase::recoveryRequired);
}

TEST(EditorTransitionMembership, AdmitsOnlyAtIdleAndNeverAcrossARebind)
{
    TransitionRig rig;
    int opened = 0;
    auto first = std::make_shared<FakeEditor>(u"first"_s);
    // The callback runs on admission, so opened counts how many memberships really got in.
    // Creating one does not admit it; that takes tryAdmit() or a later notification.
    EditorTransitionMembership before(rig.coordinator, [&] { ++opened; }, first);
    before.tryAdmit();
    EXPECT_TRUE(before.isAdmitted());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(rig.coordinator->isRegistered(first));

    // Made while the transition runs: not admitted, and after the rebind never.
    rig.operation = Operation::rebinds;
    // Its missing pause answer holds the run in freezing, which gives the test time to create a
    // membership in the middle of the transition.
    auto held = std::make_shared<FakeEditor>(u"held"_s, FakeEditorScript{.paused = std::nullopt});
    rig.coordinator->registerParticipant(held);
    const auto result = rig.run();
    auto during = std::make_shared<FakeEditor>(u"during"_s);
    EditorTransitionMembership stale(rig.coordinator, [&] { ++opened; }, during);
    stale.tryAdmit();
    EXPECT_FALSE(stale.isAdmitted());
    held->last->pausedAnswer.complete(true);
    ASSERT_EQ(result.get().status, Status::completed);
    EXPECT_EQ(rig.coordinator->rebindEpoch(), 1);
    // The coordinator is idle again, yet admission is still refused: the rebind epoch went from 0
    // to 1 after this membership was made.
    stale.tryAdmit();
    EXPECT_FALSE(stale.isAdmitted()) << "an editor of the old database never comes back";
    EXPECT_FALSE(rig.coordinator->isRegistered(first));

    auto rebuilt = std::make_shared<FakeEditor>(u"rebuilt"_s);
    EditorTransitionMembership after(rig.coordinator, [&] { ++opened; }, rebuilt);
    after.tryAdmit();
    EXPECT_TRUE(after.isAdmitted());
    // The two are first and rebuilt; the stale membership never ran its callback.
    EXPECT_EQ(opened, 2);

    const qint64 version = rig.coordinator->membershipVersion();
    after.dispose();
    // A second dispose must do nothing, so the version moves by 1 and not by 2.
    after.dispose();
    EXPECT_FALSE(rig.coordinator->isRegistered(rebuilt));
    EXPECT_EQ(rig.coordinator->membershipVersion(), version + 1);
}

TEST(EditorTransitionMembership, AnEditorMadeDuringAFreezeIsAdmittedWhenTheTransitionIsRefused)
{
    TransitionRig rig;
    auto slow = rig.addEditor({.paused = std::nullopt});
    const auto result = rig.run();
    int opened = 0;
    EditorTransitionMembership waiting(rig.coordinator, [&] { ++opened; }, std::make_shared<FakeEditor>(u"w"_s));
    waiting.tryAdmit();
    EXPECT_FALSE(waiting.isAdmitted());
    // Refusing the pause ends the run as blocked without a rebind, so the waiting editor still
    // belongs to the current database. tryAdmit() is not called again; the return to idle is
    // enough to admit it.
    slow->last->pausedAnswer.complete(false);
    ASSERT_EQ(result.get().status, Status::blocked);
    EXPECT_TRUE(waiting.isAdmitted()) << "admitted by the notification of idle";
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace orvel
