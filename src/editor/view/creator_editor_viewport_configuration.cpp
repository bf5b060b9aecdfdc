#include "editor/view/creator_editor_viewport_configuration.h"

#include "editor/session/document_editing_session.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <QPalette>

namespace orvel {

CreatorEditorViewportColors CreatorEditorViewportColors::fromPalette(const QPalette &palette)
{
    return {.background = palette.color(QPalette::Window),
            .surface = palette.color(QPalette::Base),
            .surfaceContainerLow = palette.color(QPalette::Base),
            .outlineVariant = palette.color(QPalette::WindowText),
            .primary = palette.color(QPalette::Highlight),
            .onSurfaceVariant = palette.color(QPalette::Text),
            .onSurface = palette.color(QPalette::Text)};
}

CreatorEditorViewportConfiguration creatorEditorViewportConfigurationFor(DocumentEditingSession &session,
                                                                         CreatorEditorViewportConfiguration base)
{
    base.controller = &session.document();
    base.viewportMemory = &session.viewportMemory();
    base.pendingTableDrafts = &session.pendingTableDrafts();
    base.paperMode = session.viewportMemory().paperMode;
    base.restoreSelection = !session.hasAttachedView();
    session.setHasAttachedView(true);
    return base;
}

} // namespace orvel
