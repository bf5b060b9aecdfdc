/*
 * Shows a list in which rows with an entry number can be chosen and rows without one serve as
 * headings. setRows rebuilds the model and stores each number under kEntryRole, and clicks,
 * enabling and highlighting identify rows by that role instead of by position. The view's own
 * selection is off, so setChosen marks the chosen row with an icon and a background.
 */
#include "features/shared/recovery/recovery_entry_list.h"

#include "features/shared/document/text_styles.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QStandardItemModel>

namespace orvel {

RecoveryEntryList::RecoveryEntryList(const QString &key, std::function<void(int entry)> onChosen, QWidget *parent)
    : QListView(parent), _model(new QStandardItemModel(this))
{
    setObjectName(key);
    setModel(_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setWordWrap(true);
    setTextElideMode(Qt::ElideRight);
    setFrameShape(QFrame::NoFrame);
    setSpacing(2);
    connect(this, &QListView::clicked, this, [onChosen = std::move(onChosen)](const QModelIndex &index) {
        // A heading stores no entry, so its value is invalid and the click is ignored.
        const QVariant entry = index.data(kEntryRole);
        if (entry.isValid())
            onChosen(entry.toInt());
    });
}

void RecoveryEntryList::setRows(const QList<RecoveryListRow> &rows)
{
    // Clearing also discards the marks and enabled states set on the old items, so setChosen has
    // to run again after new rows.
    _model->clear();
    for (const RecoveryListRow &row : rows) {
        auto *item = new QStandardItem(row.text);
        if (row.entry) {
            item->setFlags(row.choosable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
            item->setData(*row.entry, kEntryRole);
            item->setData(row.key, kKeyRole);
            // Only the first line becomes the tooltip: "Title\nDate" gives "Title".
            item->setToolTip(row.text.section(u'\n', 0, 0));
        } else {
            item->setFlags(Qt::ItemIsEnabled);
            item->setFont(smallTitleFont(font()));
        }
        _model->appendRow(item);
    }
}

void RecoveryEntryList::setRowEnabled(int entry, bool enabled)
{
    for (int row = 0; row < _model->rowCount(); ++row) {
        QStandardItem *item = _model->item(row);
        // The search goes on after a match, so rows that share an entry change together.
        if (item->data(kEntryRole) == entry)
            item->setFlags(enabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
    }
}

void RecoveryEntryList::setChosen(std::optional<int> entry)
{
    const QBrush highlight(mixColors(palette().color(QPalette::Base), OrvelTheme::primary(), 0.14));
    for (int row = 0; row < _model->rowCount(); ++row) {
        QStandardItem *item = _model->item(row);
        const QVariant value = item->data(kEntryRole);
        // An invalid value converts to 0, so without the validity check headings would light up
        // for entry 0. An empty `entry` equals no number and clears every mark.
        const bool chosen = value.isValid() && entry == value.toInt();
        item->setIcon(chosen ? orvelIcon(OrvelIcon::info, OrvelTheme::primary()) : QIcon());
        item->setBackground(chosen ? highlight : QBrush());
    }
}

} // namespace orvel
