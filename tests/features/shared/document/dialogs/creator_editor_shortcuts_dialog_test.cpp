/*
 * Opens the keyboard shortcut list and checks its titles, row counts, a sample of rows and the
 * close button. The widgets are first flattened into text lines, and the test then counts the rows
 * that follow each title, so it depends on widgets being found in the order they are shown.
 */
#include "features/shared/document/dialogs/creator_editor_shortcuts_dialog.h"

#include "features/shared/recovery/recovery_dialog_window.h"

#include <QLabel>
#include <QLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// What the dialog shows, in its order: a group title, then "description = keys" per row.
QStringList shownLines(QDialog *dialog)
{
    QStringList lines;
    // The search follows the object tree, not the geometry, so a group's title has to come before
    // its rows there.
    for (QWidget *widget : dialog->findChildren<QWidget *>()) {
        if (widget->objectName() == u"creator-shortcut-group"_s)
            lines << u"# "_s + static_cast<QLabel *>(widget)->text();
        if (widget->objectName() != u"creator-shortcut-row"_s)
            continue;
        // The first label is the description and the second the keys; labels nested deeper are
        // left out.
        const QList<QLabel *> labels = widget->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        EXPECT_EQ(labels.size(), 2);
        lines << labels[0]->text() + u" = "_s + labels[1]->text();
    }
    return lines;
}

TEST(CreatorEditorShortcutsDialog, ListsThirtyTwoShortcutsInSixGroupsWithCtrlForMod)
{
    testing::RecoveryDialogWindow window(900, 760);
    window.dialog = showCreatorEditorShortcuts(&window.page.page);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.dialog));
    EXPECT_EQ(window.dialog->objectName(), u"creator-editor-shortcuts"_s);
    EXPECT_EQ(window.dialog->windowTitle(), u"Klavye kısayolları"_s);

    const QStringList lines = shownLines(window.dialog);
    QList<int> groupSizes;
    QStringList titles;
    for (const QString &line : lines) {
        if (line.startsWith(u"# "_s)) {
            titles << line.mid(2);
            // A title opens a new count, and the rows after it add to the last one, so the first
            // line must be a title.
            groupSizes << 0;
        } else {
            ++groupSizes.back();
        }
    }
    EXPECT_EQ(titles, (QStringList{u"Metin biçimi"_s, u"Paragraf"_s, u"Düzenleme"_s, u"Tablo"_s,
                                   u"Satır başında yazınca"_s, u"Metin içinde yazınca"_s}));
    // 6 + 8 + 6 + 2 + 5 + 5 gives the 32 shortcuts.
    EXPECT_EQ(groupSizes, (QList<int>{6, 8, 6, 2, 5, 5}));
    for (const QString &row : {u"Yinele = Ctrl+Y / Ctrl+Shift+Z"_s, u"Başlık 1 / 2 / 3 = Ctrl+Shift+1 / 2 / 3"_s,
                               u"Biçimlendirmeyi temizle = Ctrl+\\"_s, u"Normal metne dön = Aynı başlık kısayolu"_s,
                               u"Dönüşümü geri al = Hemen ardından Ctrl+Z"_s, u"Madde işaretli liste = -  *  +"_s,
                               u"Bu listeyi göster = Ctrl+/"_s})
        EXPECT_TRUE(lines.contains(row)) << row.toStdString();
    // Rows must read Ctrl where a key is named Mod, and carry no English heading name.
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(u"Mod"_s) || line.contains(u"Heading"_s)) << line.toStdString();
    window.screenshot(u"creator_editor_shortcuts_dialog"_s);

    window.click(u"creator-editor-shortcuts-close"_s);
    EXPECT_TRUE(window.closed());
}

} // namespace
} // namespace orvel
