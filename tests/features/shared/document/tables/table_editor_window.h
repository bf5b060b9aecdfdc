#pragma once

#include "features/shared/document/tables/creator_table_editor_dialog.h"
#include "features/shared/document/tables/table_cell_text_controller.h"
#include "features/shared/recovery/recovery_dialog_window.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace orvel::testing {

// A table of `rows` × `columns` under readable ids ("c0", "r1", "r1c0"), its cells' texts taken
// row by row from `texts` (empty for the rest).
inline DocumentTable sampleTable(int rows, int columns, const QStringList &texts = {}, bool headerRow = false)
{
    QStringList columnIds;
    for (int c = 0; c < columns; ++c)
        columnIds << QStringLiteral("c%1").arg(c);
    QList<DocumentTableRow> lines;
    for (int r = 0; r < rows; ++r) {
        QList<DocumentTableCell> cells;
        for (int c = 0; c < columns; ++c) {
            const int index = r * columns + c;
            cells.push_back(DocumentTableCell(QStringLiteral("r%1c%2").arg(r).arg(c), texts.value(index)));
        }
        lines.push_back(DocumentTableRow(QStringLiteral("r%1").arg(r), std::move(cells)));
    }
    return DocumentTable(QStringLiteral("t"), columnIds, std::move(lines), headerRow);
}

// The table editor opened over a window, with what its apply function was given and what the
// dialog closed with.
struct TableEditorWindow {
    explicit TableEditorWindow(DocumentTable table, int width = 1100, int height = 760, int fontPixelSize = 14)
        : window(width, height)
    {
        QFont text = window.page.page.font();
        text.setPixelSize(fontPixelSize);
        window.page.page.setFont(text);
        window.dialog = showCreatorTableEditorDialog(
            &window.page.page, std::move(table),
            [this](const DocumentTable &draft) {
                applied.push_back(draft);
                return refusal;
            },
            [this](std::optional<DocumentTable> result) { results.push_back(std::move(result)); });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.dialog));
        QApplication::processEvents();
    }

    CreatorTableEditorDialog *dialog() const { return static_cast<CreatorTableEditorDialog *>(window.dialog.data()); }
    TableCellTextController *cell(const QString &cellId) const
    {
        return window.find<TableCellTextController>(QStringLiteral("creator-table-editor-cell-") + cellId);
    }
    QString text(const QString &key) const { return window.find<QLabel>(key)->text(); }
    bool shows(const QString &key) const { return window.has(key); }
    bool enabled(const QString &key) const { return window.enabled(key); }
    void click(const QString &key) const { window.click(key); }

    // Puts the caret into the cell by a click and types `text` there key by key.
    void type(const QString &cellId, const QString &text) const
    {
        TableCellTextController *field = cell(cellId);
        QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
        QTextCursor end = field->textCursor();
        end.movePosition(QTextCursor::End);
        field->setTextCursor(end);
        QTest::keyClicks(field, text);
        QApplication::processEvents();
    }
    void select(const QString &cellId, int base, int extent) const
    {
        TableCellTextController *field = cell(cellId);
        field->setFocus();
        field->setSelection({base, extent});
        QApplication::processEvents();
    }
    // An input method's composition in the cell: `preedit` shown, nothing committed yet.
    void compose(const QString &cellId, const QString &preedit) const
    {
        QInputMethodEvent event(preedit, {});
        QApplication::sendEvent(cell(cellId), &event);
        QApplication::processEvents();
    }
    void commitComposition(const QString &cellId, const QString &text) const
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(cell(cellId), &event);
        QApplication::processEvents();
    }
    // Opens the toolbar menu `button` and returns it.
    QMenu *openMenu(const QString &button, const QString &menuName) const
    {
        click(button);
        auto *menu = window.find<QToolButton>(button)->findChild<QMenu *>(menuName);
        EXPECT_TRUE(menu && menu->isVisible()) << menuName.toStdString();
        return menu;
    }
    // Clicks the entry `key` of an open menu.
    void choose(QMenu *menu, const QString &key) const
    {
        QAction *entry = nullptr;
        for (QAction *action : menu->actions())
            if (action->objectName() == key)
                entry = action;
        ASSERT_TRUE(entry) << key.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // The confirmation over the dialog, when one is open.
    QDialog *confirmation() const
    {
        for (QDialog *open : window.dialog->findChildren<QDialog *>())
            if (open->objectName() == QStringLiteral("creator-table-editor-remove-confirmation") && open->isVisible())
                return open;
        return nullptr;
    }
    void answerConfirmation(bool remove) const
    {
        QDialog *open = confirmation();
        ASSERT_TRUE(open);
        open->findChild<QPushButton *>(remove ? QStringLiteral("creator-table-editor-remove-confirm")
                                              : QStringLiteral("creator-table-editor-remove-cancel"))
            ->click();
        QApplication::processEvents();
    }
    // Presses a structure button `times` times.
    void press(const QString &key, int times) const
    {
        for (int i = 0; i < times; ++i)
            click(key);
    }
    void screenshot(const QString &name) { window.screenshot(name); }
    // The window with the dialog and `top` (a confirmation, a menu) drawn where they lie.
    void screenshotWith(QWidget &top, const QString &name)
    {
        QWidget &page = window.page.page;
        QPixmap picture = page.grab();
        QPainter painter(&picture);
        for (QWidget *over : {static_cast<QWidget *>(window.dialog.data()), &top})
            painter.drawPixmap(over->mapToGlobal(QPoint(0, 0)) - page.mapToGlobal(QPoint(0, 0)), over->grab());
        painter.end();
        EXPECT_TRUE(saveScreenshot(picture, name));
    }

    RecoveryDialogWindow window;
    std::optional<QString> refusal;
    std::vector<DocumentTable> applied;
    std::vector<std::optional<DocumentTable>> results;
};

} // namespace orvel::testing
