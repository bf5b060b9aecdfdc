#pragma once

#include <QWidget>
#include <memory>

namespace orvel {

class ProviderContainer;

// The section "İş Birlikleri": the user's collaboration statuses, which are added, renamed,
// reordered and deleted here, and the collaborations, which open in the collaboration editor.
// `compact` narrows the margins. The container must outlive the page.
class CreatorCollaborationsPage : public QWidget {
public:
    explicit CreatorCollaborationsPage(const ProviderContainer &container, bool compact = false,
                                       QWidget *parent = nullptr);
    ~CreatorCollaborationsPage() override;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
