#pragma once

#include <QWidget>
#include <memory>

namespace orvel {

class ProviderContainer;

// The page of the section "Kategoriler": the add row and the count over the category tree,
// whose cards show each category's open tasks, routines and tracked time (the running timer's
// seconds counted as they pass), and start its timer, set its priority, open its time entries,
// delete it or move it by drag. Every change goes through the category commands. The container
// must outlive the page.
class CategoriesPage : public QWidget {
public:
    explicit CategoriesPage(const ProviderContainer &container, QWidget *parent = nullptr);
    ~CategoriesPage() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
