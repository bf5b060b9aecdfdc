#pragma once

#include "features/shared/document/creator_native_editor_transition_pause.h"
#include "services/editor_transition/editor_transition_participant.h"

#include <QPointer>
#include <memory>

namespace orvel {

// A screen's side of the window's transitions: it freezes the screen while it exists; a screen
// already gone cannot be frozen and answers with a blocked pause.
template <class Screen>
class WidgetTransitionParticipant final : public EditorTransitionParticipant {
public:
    explicit WidgetTransitionParticipant(Screen *screen) : _screen(screen) {}
    std::shared_ptr<EditorTransitionPause> freeze() override
    {
        if (!_screen)
            return std::make_shared<BlockedEditorTransitionPause>();
        return _screen->freeze();
    }

private:
    QPointer<Screen> _screen;
};

} // namespace orvel
