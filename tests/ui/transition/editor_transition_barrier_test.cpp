/*
 * Drives a real coordinator into recovery with a commit that fails after its mutation was marked
 * as dispatched, and follows the widgets through it. While recovery lasts, the column sits in the
 * panel the wrapper made and the field is disabled; afterwards the column is there without the
 * panel. The decision is a promise the test owns, so recovery stays open until the test completes
 * it.
 */
#include "ui/transition/editor_transition_barrier.h"
#include "ui/transition/editor_transition_scope.h"
#include "core/errors/errors.h"
#include "services/editor_transition/editor_transition_coordinator.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// `decision` is held by reference and must outlive the recovery. It is empty until the coordinator
// calls the last callback, so a filled one tells the test that a decision was asked for.
UiFuture<EditorTransitionResult<int>> failAfterDispatch(EditorTransitionCoordinator &coordinator,
                                                        std::optional<UiPromise<EditorTransitionRecoveryDecision>> &decision)
{
    const EditorTransitionBinding binding(u"device"_s, std::nullopt, std::nullopt, 0);
    return coordinator.run<int>(
        [](EditorTransitionCommitContext commit) -> UiFuture<int> {
            // The mark must come before the throw: the test needs a failure whose mutation may
            // already have taken effect.
            commit.markMutationDispatched();
            throw StateError(u"open outcome"_s);
        },
        [binding] { return UiFuture<EditorTransitionBinding>::ready(binding); },
        [](const EditorTransitionBinding &) { return UiFuture<void>::ready(); },
        [&decision] {
            decision.emplace();
            return decision->future();
        });
}

// The window hands a wrapper for the recovery card (the sync account's panel): in
// recoveryRequired the card shows what it made of the column, and the column again afterwards.
TEST(EditorTransitionBarrier, TheRecoveryDecoratorWrapsTheColumnOnlyWhileRecoveryIsRequired)
{
    auto coordinator = std::make_shared<EditorTransitionCoordinator>();
    auto *field = new QLineEdit;
    EditorTransitionScope scope(coordinator, new EditorTransitionBarrier(coordinator, field, [](QWidget *column) {
        auto *panel = new QWidget;
        panel->setObjectName(u"recovery-panel"_s);
        (new QVBoxLayout(panel))->addWidget(column);
        return panel;
    }));
    scope.resize(900, 600);
    scope.show();
    EXPECT_EQ(EditorTransitionScope::maybeOf(field), coordinator);
    EXPECT_EQ(EditorTransitionScope::maybeOf(&scope), coordinator);
    field->setFocus();

    std::optional<UiPromise<EditorTransitionRecoveryDecision>> decision;
    // The run hands back a status instead of rethrowing the StateError, and does so before a
    // decision is made.
    ASSERT_EQ(failAfterDispatch(*coordinator, decision).get().status, EditorTransitionStatus::recoveryRequired);
    auto *panel = scope.findChild<QWidget *>(u"recovery-panel"_s);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    auto *retry = panel->findChild<QAbstractButton *>(u"editor-transition-retry"_s);
    ASSERT_TRUE(retry) << "the column, button included, sits inside the panel";
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(field->isEnabled());

    retry->click();
    ASSERT_TRUE(decision);
    // No event loop runs after this, so the phase and the widgets must have settled when
    // complete() returns.
    decision->complete({EditorTransitionRecoveryAction::resumeVerifiedSameOwner,
                        EditorTransitionBinding(u"device"_s, std::nullopt, std::nullopt, 0)});
    EXPECT_EQ(coordinator->phase(), EditorTransitionPhase::idle);
    // A panel that was only hidden would still be found here.
    EXPECT_FALSE(scope.findChild<QWidget *>(u"recovery-panel"_s));
    EXPECT_TRUE(scope.findChild<QWidget *>(u"editor-transition-column"_s));
    EXPECT_TRUE(field->isEnabled());
}

} // namespace
} // namespace orvel
