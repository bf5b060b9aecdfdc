#pragma once

#include "features/focus/focus_open_target.h"

#include <QWidget>
#include <memory>

namespace orvel {

class ProviderContainer;

// The page of the section "Odak": one scrolling column with the tracked-time strips, the week's
// goal, today's plan and tracked time, the ranked candidates, the work time and today's focus
// chains. It reads the planner through the container's providers and shows one full-page card
// while its data cannot be shown at all, and a banner over the content while older values show.
// The page itself does not follow the running timer; its strips and panels do, each on its own.
// Values that come while the page is off screen are drawn when it is shown, at its width.
// Every target a panel opens goes to `onOpenTarget`. The container must outlive the page.
class FocusPage : public QWidget {
public:
    FocusPage(const ProviderContainer &container, FocusOpenTarget onOpenTarget, QWidget *parent = nullptr);
    ~FocusPage() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
