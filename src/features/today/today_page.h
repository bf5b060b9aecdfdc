#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace orvel {

class CreatorContentIdea;
class ProviderContainer;

// The screen of the section "Bugün": under the day's header a dashboard of cards (today's goal,
// today's focus task, the routines due, the tasks of today, the overdue tasks and, while the
// creator workspace is on, the overdue and upcoming content ideas), a line for data that failed
// to load, and the time tracked today. It reads everything through the container's providers and
// changes it only through commands and the focus timer; the time of day comes from the focus
// timer's clock, so the day and the live seconds agree. A ticking timer moves only the goal
// card's figures and the tracked time; the cards' timer buttons change when the running target
// does. With `creatorEnabled` false the creator workspace is never read. The container must
// outlive the page. `openIdea` is what a click on a content idea's row asks for; without it the
// rows open nothing.
class TodayPage : public QWidget {
public:
    using OpenIdea = std::function<void(const CreatorContentIdea &)>;

    TodayPage(const ProviderContainer &container, bool creatorEnabled, OpenIdea openIdea = {}, QWidget *parent = nullptr);
    ~TodayPage() override;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
