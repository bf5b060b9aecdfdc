#pragma once

#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_device.h"
#include "features/shared/widgets/dashboard_card.h"

#include <functional>
#include <vector>

class QAbstractItemView;
class QLabel;

namespace orvel {

class OrvelIconButton;

// An inventory record's card ("creator-device-" and its id): its name, how many active ideas
// it has, the buttons to link ideas and to add a detailed one, and, expanded, its active ideas
// with their critical and finish buttons and a field that adds an idea to the record. `dense`
// is the form of the compact and wide layouts.
class CreatorDeviceCard : public DashboardCard {
public:
    struct Actions {
        std::function<void()> detailedAdd;
        std::function<void(const QString &title)> quickAdd;
        std::function<void()> link;
        std::function<void(const CreatorContentIdea &)> open;
        std::function<void(const CreatorContentIdea &)> finish;
        std::function<void(const CreatorContentIdea &)> toggleCritical;
        std::function<void(bool expanded)> expandedChanged;
    };
    CreatorDeviceCard(const CreatorDevice &device, std::vector<CreatorContentIdea> activeIdeas, bool dense,
                      bool expanded, Actions actions, QWidget *parent = nullptr);

    bool isExpanded() const { return _expanded; }
    // The expanded list of ideas; null while collapsed.
    QAbstractItemView *ideaList() const;

private:
    void _setExpanded(bool expanded);

    Actions _actions;
    bool _expanded;
    OrvelIconButton *_expand;
    QWidget *_body;
};

} // namespace orvel
