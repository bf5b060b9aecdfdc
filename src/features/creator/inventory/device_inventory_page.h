#pragma once

#include "features/creator/creator_section_page.h"

#include <memory>
#include <optional>

namespace orvel {

class ProviderContainer;

struct DeviceInventoryPageOptions {
    std::optional<qint64> highlightDeviceId{};
    bool forceCompact = false;
};

// The page of the section "Envanter": the figures of all, soon due and overdue records, the
// categories as a bar the user orders by dragging, and the records grouped by category, with
// adding, editing and deleting records and categories. A highlighted record is scrolled into
// view once. The container must outlive the page.
class DeviceInventoryPage : public CreatorSectionPage {
public:
    DeviceInventoryPage(const ProviderContainer &container, DeviceInventoryPageOptions options = {},
                        QWidget *parent = nullptr);
    ~DeviceInventoryPage() override;

    void setHighlightDeviceId(std::optional<qint64> deviceId);

protected:
    void arrange(int width) override;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
