#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace orvel {

class ProviderContainer;

// The page of one task: its fields, subtasks and menu, and the live tracked time of its
// subtree. Opened in the workspace under the task's route key.
class TaskDetailPage : public QWidget {
public:
    TaskDetailPage(const ProviderContainer &container, qint64 taskId, QWidget *parent = nullptr);
    ~TaskDetailPage() override;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

// Opens the task's page from `context` (selects it when it is open already); `closed` hears
// once, when the page has closed.
void openTaskDetailPage(QWidget *context, const ProviderContainer &container, qint64 taskId,
                        std::function<void()> closed = {});

} // namespace orvel
