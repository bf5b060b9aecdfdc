#pragma once

#include "domain/models/creator/creator_content_idea.h"
#include "features/shared/widgets/dashboard_card.h"

#include <functional>
#include <memory>

namespace orvel {

class ProviderContainer;

// The collapsible card of deleted ideas at the end of the content creation page
// ("creator-archive-section"). Collapsed it reads nothing; expanded it lists the newest 50
// archived ideas with the time tracked on them, 50 more per "Daha fazla yükle", each to preview
// and restore, and offers the local recovery copies and the sync conflicts.
class CreatorArchiveSection : public DashboardCard {
public:
    struct Actions {
        std::function<void(const CreatorContentIdea &)> preview;
        std::function<void(const CreatorContentIdea &)> restore;
        std::function<void()> recoveryCopies;
        std::function<void()> syncConflicts;
    };
    CreatorArchiveSection(const ProviderContainer &container, Actions actions, QWidget *parent = nullptr);
    ~CreatorArchiveSection() override;

    bool isExpanded() const;
    // How many archived ideas the section asks for.
    int limit() const;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
