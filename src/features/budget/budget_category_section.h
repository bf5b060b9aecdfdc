#pragma once

#include "domain/models/budget_category_spending.h"
#include "domain/models/budget_entry_type.h"
#include "features/budget/budget_category_rows.h"
#include "features/shared/widgets/dashboard_card.h"

#include <QDate>
#include <QFont>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace orvel {

class FittedListView;
class OrvelIconLabel;
class BudgetCategoryRowModel;

// "Kategori gelirleri" or "Kategori giderleri" ("budget-category-income" or "-expense"): a card
// that folds open to the month's and the year's total of each budget category for its type,
// each row with a button to rename the category everywhere.
class BudgetCategorySection : public DashboardCard {
public:
    struct Content {
        QDate selected;
        std::vector<QString> names;
        std::vector<BudgetCategorySpending> totals;
        bool loading = false;
        bool failed = false;
    };

    BudgetCategorySection(BudgetEntryType type, std::function<void(const QString &name)> rename,
                          std::function<void(bool expanded)> toggled, QWidget *parent = nullptr);

    void setContent(const Content &content);
    void setExpanded(bool expanded);
    bool isExpanded() const { return _expanded; }
    FittedListView *rows() const { return _rows; }
    const std::vector<BudgetCategoryRowData> &shownRows() const;
    // The width each row gives its month's and its year's total: the widest of them fits.
    int amountWidth() const;

private:
    void _showState();

    BudgetEntryType _type;
    std::function<void(bool)> _toggled;
    bool _expanded = true;
    Content _content;
    QPushButton *_header;
    QLabel *_subtitle;
    OrvelIconLabel *_arrow;
    QWidget *_body;
    QWidget *_progress;
    QLabel *_error;
    QLabel *_empty;
    BudgetCategoryRowModel *_model;
    FittedListView *_rows;
};

// The bold figures of a category row's totals.
QFont budgetCategoryFigureFont(const QFont &base);

// "Kategoriyi yeniden adlandır": the new name for `current`, trimmed and never empty, or nothing
// when the dialog is cancelled or dismissed.
void showBudgetCategoryRenameDialog(QWidget *context, const QString &current,
                                    std::function<void(std::optional<QString>)> onResult);

} // namespace orvel
