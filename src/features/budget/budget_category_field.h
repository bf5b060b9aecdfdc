#pragma once

#include <QLineEdit>
#include <QPointer>
#include <vector>

class QAction;
class QListWidget;

namespace orvel {

// The category of a budget editor ("budget-category-field"): any text, or one of the known
// names from the list that opens under the field while it has the focus and narrows as the
// user types ("budget-category-options", at most 8 names). A drop-down arrow shows that names
// are known.
class BudgetCategoryField : public QLineEdit {
public:
    BudgetCategoryField(std::vector<QString> categories, const QString &hint, const QString &text,
                        QWidget *parent = nullptr);
    ~BudgetCategoryField() override;

    // The names the open list shows; none while it is closed.
    std::vector<QString> shownOptions() const;
    QListWidget *optionsList() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _refresh();
    void _choose(const QString &name);

    std::vector<QString> _categories;
    QPointer<QListWidget> _list;
};

} // namespace orvel
