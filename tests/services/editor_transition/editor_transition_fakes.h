/*
 * Provides editors whose answers are scripted, so that tests can steer a transition without a real
 * editor. Freezing yields a pause object that answers the coordinator from the script and counts
 * what was done on the editor. The editor keeps its latest pause, through which a test can
 * complete an answer that was left open.
 */
#pragma once

#include "services/editor_transition/editor_transition_coordinator.h"

#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orvel::testing {

// How a fake editor answers; nullopt for paused or checkpoint means it never answers.
struct FakeEditorScript {
    std::optional<bool> paused = true;
    std::optional<bool> checkpoint = true;
    bool freezeThrows = false;
    bool canResume = true;
    bool resumes = true;
    bool retires = true;
};

// An editor that records what the coordinator did to it.
class FakeEditor final : public EditorTransitionParticipant {
public:
    explicit FakeEditor(QString name, FakeEditorScript script = {}) : name(std::move(name)), script(script) {}

    // The paused answer is fixed here, while the other answers are read from the script when they
    // are asked for. A test can therefore change resumes between a run and its retry.
    std::shared_ptr<EditorTransitionPause> freeze() override
    {
        ++freezes;
        if (script.freezeThrows)
            throw std::runtime_error("cannot freeze");
        auto pause = std::make_shared<Pause>(*this);
        // Without a scripted answer the promise stays open until a test completes it through
        // last->pausedAnswer.
        if (script.paused)
            pause->pausedAnswer.complete(*script.paused);
        last = pause;
        return pause;
    }

    class Pause final : public EditorTransitionPause {
    public:
        explicit Pause(FakeEditor &editor) : editor(editor) {}
        UiFuture<bool> paused() override { return pausedAnswer.future(); }
        UiFuture<bool> checkpoint() override
        {
            ++editor.checkpoints;
            if (editor.script.checkpoint)
                checkpointAnswer.complete(*editor.script.checkpoint);
            return checkpointAnswer.future();
        }
        bool isCurrent() const override { return current; }
        bool canResume() const override { return editor.script.canResume; }
        bool resume() override
        {
            // A refusal returns before counting, so resumes holds successful calls only; retire()
            // works the same way. Freezes, in contrast, include attempts that throw.
            if (!editor.script.resumes)
                return false;
            ++editor.resumes;
            return true;
        }
        bool retire() override
        {
            if (!editor.script.retires)
                return false;
            ++editor.retirements;
            return true;
        }

        // A plain reference does not keep the editor alive, so the editor has to outlive its
        // pauses.
        FakeEditor &editor;
        UiPromise<bool> pausedAnswer;
        UiPromise<bool> checkpointAnswer;
        bool current = true;
    };

    QString name;
    FakeEditorScript script;
    std::shared_ptr<Pause> last;
    int freezes = 0;
    int checkpoints = 0;
    int resumes = 0;
    int retirements = 0;
};

inline EditorTransitionBinding bindingAt(qint64 generation, QString device = QStringLiteral("device-a"))
{
    return EditorTransitionBinding(std::move(device), std::nullopt, std::nullopt, generation);
}

} // namespace orvel::testing
