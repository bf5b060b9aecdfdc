#pragma once

#include <QWidget>
#include <memory>

namespace orvel {

class ProviderContainer;

// "Kronometre kayıtları": every finished time record newest first, narrowed by a search, a
// kind and a time range, a hundred to a page; records are added and corrected through the record
// editor and moved to the timer trash, where they are restored, deleted for good or emptied.
class TimerHistoryPage : public QWidget {
public:
    explicit TimerHistoryPage(const ProviderContainer &container, QWidget *parent = nullptr);
    ~TimerHistoryPage() override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// The page inside the timer's recovery banner, whose review opens the recovery dialog: what the
// dock and the settings open.
QWidget *createTimerHistoryScreen(const ProviderContainer &container);
// Opens that screen as a workspace page from `context` ("timer-history"), or selects it when open.
void openTimerHistory(const QWidget *context, const ProviderContainer &container);

} // namespace orvel
