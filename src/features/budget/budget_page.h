#pragma once

#include "core/utils/instant.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

namespace orvel {

class ProviderContainer;

// The page of the section "Bütçe": one month of incomes and expenses with its summary, the
// all-time balance, the month's and year's totals of each budget category and the
// subscriptions, and the actions to add, change and delete them. A highlight key
// ("budget-" or "subscription-" and the id) marks its item and scrolls it into view once; a
// focus date shows its month. The container must outlive the page.
class BudgetPage : public QWidget {
public:
    BudgetPage(const ProviderContainer &container, std::optional<QString> highlightKey = std::nullopt,
               std::optional<Instant> focusDate = std::nullopt, QWidget *parent = nullptr);
    ~BudgetPage() override;

    // New inputs: a new focus date shows its month, and a new key or date may scroll again.
    void setInputs(std::optional<QString> highlightKey, std::optional<Instant> focusDate);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
