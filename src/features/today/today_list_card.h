#pragma once

#include "ui/widgets/orvel_icons.h"
#include "features/shared/widgets/dashboard_card.h"

#include <QString>
#include <functional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace orvel {

// A card of the today page that lists items: the icon, the title and the item count in its
// header; below, while loading an indeterminate bar, else the rows, else the empty text. A long
// list shows its first 12 rows until "Tümünü göster (n)" is pressed; whether it is expanded
// survives every new content, also when the count changes. Rows are built only for what shows,
// and a row whose look did not change (the same look key) is kept from the content before.
class TodayListCard : public DashboardCard {
public:
    // Builds the row of one item, by its index in the list.
    using RowBuilder = std::function<QWidget *(int index)>;
    // What the row of one item shows, as text: equal keys make equal rows.
    using RowLook = std::function<QString(int index)>;

    static constexpr int collapsedRows = 12;

    TodayListCard(const QString &key, OrvelIcon icon, const QString &title, const QString &emptyText,
                  QWidget *parent = nullptr);

    // Replaces the rows; `builder` and `look` are kept for the expand button.
    void setContent(int count, bool loading, RowBuilder builder, RowLook look);
    // The rows shown, in order.
    const std::vector<QWidget *> &rows() const { return _rows; }

private:
    void _showRows();
    void _toggleExpanded();

    int _count = 0;
    bool _loading = false;
    bool _expanded = false;
    RowBuilder _builder;
    RowLook _look;
    std::vector<QWidget *> _rows;
    std::vector<QString> _rowLooks; // beside `_rows`

    QLabel *_countLabel;
    QProgressBar *_loadingBar;
    QLabel *_empty;
    QWidget *_rowsBox;
    QVBoxLayout *_rowsLayout;
    QPushButton *_toggle;
};

} // namespace orvel
