#pragma once

#include <QWidget>
#include <memory>

namespace orvel {

class ProviderContainer;

// The focus page's block of the week's goal: the target card and the limit card (side by side
// from 900 px, else one above the other), their debts, the editor of either half and the
// clearing of either debt. It watches the week's plan, the categories, the creator switch and
// platforms and the timer; a running timer's seconds move its figures once a second in place.
class WeeklyGoalSection : public QWidget {
public:
    explicit WeeklyGoalSection(const ProviderContainer &container, QWidget *parent = nullptr);
    ~WeeklyGoalSection() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
