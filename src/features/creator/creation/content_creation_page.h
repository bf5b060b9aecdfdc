#pragma once

#include "features/creator/creation/content_creation_actions.h"
#include "features/creator/creator_section_page.h"
#include "services/close/ui_delay.h"

#include <memory>
#include <optional>

namespace orvel {

class ProviderContainer;

struct ContentCreationPageOptions {
    // The idea to mark and scroll to: the page loads further pages of ideas until it has it.
    std::optional<qint64> highlightIdeaId{};
    // How the search waits its 140 ms; tests move time by hand.
    UiDelay searchDelay = eventLoopDelay;
};

// The page of the section "İçerik Üretimi": a search over the ideas, the summary of platforms,
// ideas and records, the critical ideas, the platform and inventory record cards, the other
// active ideas grouped by the records they are linked to, the finished ideas, a button for the
// next 200 ideas and the archive of deleted ideas. A search shows only the ideas it found. The
// container must outlive the page.
class ContentCreationPage : public CreatorSectionPage {
public:
    ContentCreationPage(const ProviderContainer &container, ContentCreationRoutes routes,
                        ContentCreationPageOptions options = {}, QWidget *parent = nullptr);
    ~ContentCreationPage() override;

    // Another idea to mark; the list scrolls to it once.
    void setHighlightIdeaId(std::optional<qint64> ideaId);

protected:
    void arrange(int width) override;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
