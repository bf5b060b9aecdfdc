#pragma once

#include <QWidget>
#include <memory>
#include <optional>

namespace orvel {

class ProviderContainer;

// The screen of the section "Rutinler": the header with the new-routine form, the count, the
// simple or advanced view and the search; the reminder of today's unfinished routines; and the
// routine cards, in one column below 900 px and in two lanes of dense cards from 900 px. It reads
// everything through the container's providers and changes it only through commands and the
// focus timer. `highlightedRoutineId` names a routine to put first. With `creatorEnabled` false
// the creator platforms are never read. The container must outlive the page.
class RoutinesPage : public QWidget {
public:
    RoutinesPage(const ProviderContainer &container, bool creatorEnabled,
                 std::optional<qint64> highlightedRoutineId = std::nullopt, QWidget *parent = nullptr);
    ~RoutinesPage() override;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
