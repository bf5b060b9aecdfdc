/*
 * Supplies the colours and the session links a column's view is built with. The palette gives
 * fallback colours, and the session lends its document, memory and drafts and takes table edits
 * unless the host brought its own handler.
 */
#include "editor/view/creator_editor_viewport_configuration.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/document_editing_session.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <QPalette>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// A selection lets the text under it read in either theme.
constexpr int kSelectionAlpha = 102;

// Replaces the alpha instead of scaling it, so a highlight that is already translucent also ends
// at 102 of 255.
QColor translucent(QColor color)
{
    color.setAlpha(kSelectionAlpha);
    return color;
}

} // namespace

CreatorEditorViewportColors CreatorEditorViewportColors::fromPalette(const QPalette &palette)
{
    return {.background = palette.color(QPalette::Window),
            .surface = palette.color(QPalette::Base),
            .surfaceContainerLow = palette.color(QPalette::Base),
            .outlineVariant = palette.color(QPalette::WindowText),
            .primary = palette.color(QPalette::Highlight),
            .onSurfaceVariant = palette.color(QPalette::Text),
            .onSurface = palette.color(QPalette::Text),
            .text = palette.color(QPalette::Text),
            .caret = palette.color(QPalette::Text),
            .selection = translucent(palette.color(QPalette::Highlight))};
}

CreatorEditorViewportConfiguration creatorEditorViewportConfigurationFor(DocumentEditingSession &session,
                                                                         CreatorEditorViewportConfiguration base)
{
    // These are addresses inside the session, and the table callback below holds a reference to
    // it, so the session must outlive the configuration.
    base.controller = &session.document();
    base.viewportMemory = &session.viewportMemory();
    base.pendingTableDrafts = &session.pendingTableDrafts();
    base.paperMode = session.viewportMemory().paperMode;
    // Read before the flag is raised: the first call gives true, a second one false.
    base.restoreSelection = !session.hasAttachedView();
    session.setHasAttachedView(true);
    // The session takes a table view's edit into its document, or says why it cannot.
    if (!base.onTableChanged)
        base.onTableChanged = [&session](int rowKey, const DocumentTable &, const DocumentTable &candidate)
            -> std::optional<QString> {
            // A false result gives the general refusal, an OrvelError its own message; other
            // exceptions pass through.
            try {
                if (session.document().updateTable(rowKey, candidate))
                    return std::nullopt;
            } catch (const OrvelError &error) {
                return error.message();
            }
            return u"Bu tablo artık düzenlenemiyor."_s;
        };
    return base;
}

} // namespace orvel
