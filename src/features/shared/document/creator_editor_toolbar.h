#pragma once

#include "features/shared/document/creator_editor_toolbar_icons.h"
#include "domain/document/document_text_format.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "ui/widgets/orvel_icons.h"

#include <QWidget>
#include <optional>

class QMenu;
class QToolButton;

namespace orvel {

// The native editor's formatting row: nineteen tools in a row that scrolls sideways when the
// column is narrow, then the text-operations menu and the paper-mode toggle. Each tool is
// enabled by its own rule over the editor's controller and session; each menu captures its
// target when it opens and acts only while that target is unchanged.
class CreatorEditorToolbar final : public QWidget {
public:
    CreatorEditorToolbar(CreatorNativeDocumentEditor &editor, QWidget *parent);

    // Follows the controller, the session and the editor's busy states.
    void refresh();

    QMenu *tableMenu() const { return _tableMenu; }
    QMenu *headingMenu() const { return _headingMenu; }
    QMenu *listMenu() const { return _listMenu; }
    QMenu *clipboardMenu() const { return _clipboardMenu; }

private:
    using Target = CreatorNativeDocumentEditor::Target;

    QToolButton *_tool(CreatorEditorToolIcon icon, const QString &toolTip, const QString &key,
                       std::function<void()> action);
    QToolButton *_formatTool(DocumentTextMark mark, CreatorEditorToolIcon icon, const QString &toolTip,
                             const QString &name);
    // A tool button with a menu; `opened` fills the entries when the menu opens.
    QMenu *_menuTool(QToolButton *button, std::optional<Target> &target);
    void _addEntry(QMenu *menu, const QString &key, const QString &text, std::function<void(const Target &)> chosen,
                   std::optional<Target> &target);
    void _refreshMenus();
    QColor _iconColour() const;

    CreatorNativeDocumentEditor &_editor;
    QList<std::pair<QToolButton *, std::function<bool()>>> _rules;
    QList<std::pair<QToolButton *, DocumentTextMark>> _marks;
    QToolButton *_heading;
    QToolButton *_timer;
    QToolButton *_recorded; // shows, does nothing
    QToolButton *_paper;
    OrvelShownIcon _timerIcon;
    OrvelShownIcon _paperIcon;
    QMenu *_tableMenu;
    QMenu *_headingMenu;
    QMenu *_listMenu;
    QMenu *_clipboardMenu;
    QAction *_timerHint = nullptr;
    std::optional<Target> _tableTarget;
    std::optional<Target> _headingTarget;
    std::optional<Target> _listTarget;
    std::optional<Target> _clipboardTarget;
};

} // namespace orvel
