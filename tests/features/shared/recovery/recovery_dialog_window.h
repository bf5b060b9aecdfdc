#pragma once

#include "process_events_until.h"
#include "features/shared/shared_components_fixture.h"
#include "ui/widgets/shown_widgets.h"

#include <QDialog>
#include <QListView>
#include <QPointer>
#include <QPushButton>

namespace orvel::testing {

// A window of `width` × `height` in the light theme for a recovery dialog to open over.
struct RecoveryDialogWindow {
    RecoveryDialogWindow(int width = 1100, int height = 760) : page(OrvelTheme::light(), width)
    {
        page.show(height);
    }

    template <class W = QWidget> W *find(const QString &key) const
    {
        W *found = dialog ? dialog->findChild<W *>(key) : nullptr;
        EXPECT_TRUE(found) << key.toStdString();
        return found;
    }
    bool has(const QString &key) const
    {
        QWidget *found = dialog ? dialog->findChild<QWidget *>(key) : nullptr;
        return found && found->isVisibleTo(dialog);
    }
    bool enabled(const QString &key) const { return find(key)->isEnabled(); }
    void click(const QString &key) const
    {
        auto *button = find<QAbstractButton>(key);
        ASSERT_TRUE(button);
        button->click();
        QApplication::processEvents();
    }
    // The top dialog over the window other than `dialog` (a confirmation), by its name.
    QDialog *over(const QString &name) const
    {
        for (QDialog *open : page.page.window()->findChildren<QDialog *>())
            if (open->objectName() == name && open->isVisible())
                return open;
        return nullptr;
    }
    // Clicks the list row whose key role is `key`.
    void clickRow(const QString &list, const QString &key, int keyRole) const
    {
        auto *view = find<QListView>(list);
        ASSERT_TRUE(view);
        clickListRow(*view, key, keyRole);
    }
    QStringList rows(const QString &list) const { return rows(list, Qt::DisplayRole); }
    // The rows' data of `role`, in order (their keys, for the key role).
    QStringList rows(const QString &list, int role) const
    {
        QStringList values;
        auto *view = find<QListView>(list);
        for (int row = 0; view && row < view->model()->rowCount(); ++row)
            values << view->model()->index(row, 0).data(role).toString();
        return values;
    }
    bool closed() const { return !dialog || !dialog->isVisible(); }
    void screenshot(const QString &name) { EXPECT_TRUE(saveScreenshotWith(page.page, *dialog, name)); }

    ComponentPage page;
    QPointer<QDialog> dialog;
};

} // namespace orvel::testing
