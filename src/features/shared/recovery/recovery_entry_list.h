#pragma once

#include <QList>
#include <QListView>
#include <QString>
#include <functional>
#include <optional>

class QStandardItemModel;

namespace orvel {

// One row of a recovery list: a heading, or an entry of the caller's list (`entry` its index
// there) with its key; an entry that cannot be chosen is drawn disabled.
struct RecoveryListRow {
    QString text;
    std::optional<int> entry{};
    QString key{};
    bool choosable = true;
};

// The compact, lazily drawn list of the recovery dialogs: heading rows in the small title
// font, entry rows of a title and a date line; the chosen entry is highlighted and marked.
class RecoveryEntryList : public QListView {
public:
    static constexpr int kEntryRole = Qt::UserRole + 1;
    static constexpr int kKeyRole = Qt::UserRole + 2;

    RecoveryEntryList(const QString &key, std::function<void(int entry)> onChosen, QWidget *parent = nullptr);

    void setRows(const QList<RecoveryListRow> &rows);
    void setChosen(std::optional<int> entry);
    // Greys out the row of `entry` and makes it unchoosable.
    void setRowEnabled(int entry, bool enabled);

private:
    QStandardItemModel *_model;
};

} // namespace orvel
