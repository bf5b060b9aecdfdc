#pragma once

#include "services/editor_transition/ui_future.h"

#include <memory>

namespace orvel {

// One editor's frozen state during a transition.
class EditorTransitionPause {
public:
    virtual ~EditorTransitionPause() = default;

    // True once the editor has stopped input and finished or abandoned its in-flight work;
    // false (or an error) when it could not pause. The same future on every call.
    virtual UiFuture<bool> paused() = 0;
    // Makes the editor's unsaved work durable (drafts, pending saves), so that it could be
    // retired; true on success. Called only after paused() answered true.
    virtual UiFuture<bool> checkpoint() = 0;
    // Whether the editor, its document and its input are still the ones that were frozen.
    virtual bool isCurrent() const = 0;
    // Whether resume() can succeed now.
    virtual bool canResume() const = 0;
    // Gives input back; true on success, and again on a later call.
    virtual bool resume() = 0;
    // Detaches the editor from the old binding for good; refused unless its checkpoint
    // succeeded; true again on a later call.
    virtual bool retire() = 0;
};

// An editor that takes part in transitions.
class EditorTransitionParticipant {
public:
    virtual ~EditorTransitionParticipant() = default;

    // Stops accepting input and starts pausing. May throw when the editor cannot be frozen.
    virtual std::shared_ptr<EditorTransitionPause> freeze() = 0;
};

} // namespace orvel
