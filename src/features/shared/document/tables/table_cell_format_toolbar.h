#pragma once

#include "domain/document/document_text_format.h"

#include <QWidget>
#include <array>
#include <functional>

class QIcon;
class QToolButton;

namespace orvel {

// A compact icon button of the table editor's toolbars, found by `key`, named by `tooltip`.
QToolButton *tableEditorToolButton(const QString &key, const QString &tooltip, const QIcon &icon);

// What the format toolbar shows for the selected cell.
struct TableCellFormatToolbarState {
    // The cell can be formatted with its current selection.
    bool formattable = false;
    // ... and the selection is not collapsed.
    bool rangeSelected = false;
    // The marks that cover the whole selection (bits of DocumentTextMark).
    int coveringMarks = 0;
    int headingLevel = 0;
    DocumentListStyle listStyle = DocumentListStyle::none;
    bool formatEmpty = true;
};

struct TableCellFormatToolbarActions {
    std::function<void(DocumentTextMark)> toggleMark;
    // A menu opened (its target is captured), an entry was chosen, the menu closed.
    std::function<void()> headingMenuOpened;
    std::function<void(int level)> headingChosen;
    std::function<void()> headingMenuClosed;
    std::function<void()> listMenuOpened;
    std::function<void(DocumentListStyle)> listChosen;
    std::function<void()> listMenuClosed;
    std::function<void()> editInlineStyle;
    std::function<void()> editBlockStyle;
    std::function<void()> clearFormatting;
};

// The selected cell's format toolbar ("creator-table-editor-format-toolbar"): the four marks,
// the heading and list menus, the inline style and paragraph layout dialogs and clearing, in
// a row that wraps.
class TableCellFormatToolbar : public QWidget {
public:
    explicit TableCellFormatToolbar(TableCellFormatToolbarActions actions, QWidget *parent = nullptr);

    void show(const TableCellFormatToolbarState &state);

private:
    void _openHeadingMenu();
    void _openListMenu();

    TableCellFormatToolbarActions _actions;
    std::array<QToolButton *, 4> _marks;
    QToolButton *_heading;
    QToolButton *_list;
    QToolButton *_inlineStyle;
    QToolButton *_blockStyle;
    QToolButton *_clear;
};

} // namespace orvel
