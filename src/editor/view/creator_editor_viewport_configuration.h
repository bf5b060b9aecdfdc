#pragma once

#include "domain/document/positions/editor_view_position.h"
#include "editor/layout/editor_text_style.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

class QPalette;

namespace orvel {

class DocumentEditingSession;
class DocumentTable;
class EditorDocumentController;
class EditorPendingTableDraftStore;
class PlatformEditorClipboard;
struct EditorViewportMemory;

// The theme colours the editor view draws its continuous strip and its controls in; the
// A4 pages are always white paper with dark ink and a blue caret and selection. The host
// passes its theme's; `fromPalette` reads them from a palette where a theme has no colour of
// its own for a role. An unset (invalid) ink, caret or selection colour leaves the strip
// drawing as on a light page.
// The dark ink of the A4 pages, whatever the screen's theme.
inline constexpr QRgb kCreatorPaperInk = 0xFF1F1F1F;

struct CreatorEditorViewportColors {
    QColor background;          // behind the A4 pages
    QColor surface;             // the continuous strip, the status badge
    QColor surfaceContainerLow; // the continuous strip's page colour
    QColor outlineVariant;      // the continuous strip's page border colour
    QColor primary;             // the chevron of a folded section
    QColor onSurfaceVariant;    // the chevron of an open section
    QColor onSurface;           // the status badge's text
    QColor text;                // the strip's ink where a document sets no colour of its own
    QColor caret;               // the strip's caret and composing underline
    QColor selection;           // the strip's selection, translucent over the text

    // The surface stands in for the low surface container, the window text for the outline
    // variant and the text for the on-surface-variant colour; the ink and the caret are the
    // text colour, and the selection is the highlight at 40 %.
    static CreatorEditorViewportColors fromPalette(const QPalette &palette);

    bool operator==(const CreatorEditorViewportColors &other) const = default;
};

// What the editor view of one document column is built with. The controller, the
// viewport memory and the draft store belong to the editing session, which keeps them
// alive while a view shows them; the view only listens to them.
struct CreatorEditorViewportConfiguration {
    EditorDocumentController *controller = nullptr; // required
    bool paperMode = false;
    EditorPendingTableDraftStore *pendingTableDrafts = nullptr;
    // Told when the A4 layout of the document cannot be built.
    std::function<void(const QString &message)> onPaperLayoutError{};
    EditorTextStyle textStyle{.fontSize = 14.0, .height = 1.45};
    // The linear text scale; the surroundings' (1) when none.
    std::optional<double> textScale{};
    // Typed list shortcuts and rich formatting are on.
    bool richText = false;
    // The owner's answers to the link and shortcut-overview keys, when it has them.
    std::function<void()> onRequestLink{};
    std::function<void()> onShowShortcuts{};
    // The system clipboard with its HTML form; without one the clipboard commands do nothing.
    PlatformEditorClipboard *clipboard = nullptr;
    // The find panel offers replacing, and names the column it searches by the label.
    bool allowReplace = false;
    bool foldingEnabled = false;
    EditorViewportMemory *viewportMemory = nullptr; // required
    // The selection of `initialPosition` is applied with it.
    bool restoreSelection = false;
    QString findScopeLabel = QStringLiteral("Bu sütun");
    std::optional<EditorViewPosition> initialPosition{};
    CreatorEditorViewportColors colors{};
    // Shows a short message (a refused edit, a held mode switch) in the host's message bar.
    std::function<void(const QString &message)> onMessage{};
    // Applies an edit made in a table view of the row: nothing back is accepted, a text is the
    // refusal. Without it tables are not edited inline.
    std::function<std::optional<QString>(int rowKey, const DocumentTable &source, const DocumentTable &candidate)>
        onTableChanged{};
    // Opens the table editor of the row; without it continuous tables offer no edit button.
    std::function<void(int rowKey)> onEditTable{};
    // Told whether some table cell of the view holds an open input-method composition.
    std::function<void(bool composing)> onTableCompositionChanged{};
};

// The configuration of the view of a session's column, as a column editor builds it: the
// session's document, memory and drafts, the memory's paper flag, and the initial selection
// restored only for the first view the session ever had, which this marks as attached.
CreatorEditorViewportConfiguration creatorEditorViewportConfigurationFor(DocumentEditingSession &session,
                                                                         CreatorEditorViewportConfiguration base);

} // namespace orvel
