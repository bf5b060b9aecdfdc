#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator/creator_device.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace orvel {

// The counts of the inventory's figures: records due within the next 7 days (today included)
// and records whose due day has passed.
struct CreatorInventoryCounts {
    int soonDue = 0;
    int overdue = 0;
};
CreatorInventoryCounts countCreatorInventory(const std::vector<CreatorDevice> &devices, const QDate &today);

// One inventory record ("creator-device-tile-" and its id): its name, category and dates with
// a menu of "Düzenle" and "Sil". The dense form is one framed line that opens the editor when
// pressed; the regular form shows three lines and does nothing when pressed. A highlighted
// record is framed in the primary colour and named "calendar-highlight-device-" and its id.
class DeviceInventoryTile : public QWidget {
public:
    struct Actions {
        std::function<void()> edit;
        std::function<void()> remove;
    };
    DeviceInventoryTile(const CreatorDevice &device, std::optional<QString> categoryName, bool dense, bool highlighted,
                        const QDate &today, Actions actions, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool _dense;
    Actions _actions;
};

// A category group's heading: a folder icon, the name and the number of records.
QWidget *deviceGroupHeader(const QString &name, int count, bool tight);

} // namespace orvel
