#pragma once

#include <QApplication>
#include <QDialog>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

namespace orvel::testing {

// The first visible widget of type W named `key` under `root`.
template <class W = QWidget>
W *visibleChild(const QWidget &root, const QString &key)
{
    for (W *widget : root.findChildren<W *>(key))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

// The visible dialog named `name`, wherever the application opened it.
inline QDialog *shownDialog(const QString &name)
{
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible() && dialog->objectName() == name)
            return dialog;
    return nullptr;
}

// Clicks the row of `view` whose data of `keyRole` is `key`, as the pointer does.
inline void clickListRow(QListView &view, const QString &key, int keyRole)
{
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        const QModelIndex index = view.model()->index(row, 0);
        if (index.data(keyRole).toString() == key) {
            view.scrollTo(index);
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
            QApplication::processEvents();
            return;
        }
    }
    ADD_FAILURE() << "no row " << key.toStdString();
}

} // namespace orvel::testing
