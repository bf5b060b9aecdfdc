#pragma once

#include "domain/models/creator/creator_device.h"

#include <QDate>
#include <QWidget>
#include <vector>

namespace orvel {

// The counts of the inventory's figures: records due within the next 7 days (today included)
// and records whose due day has passed.
struct CreatorInventoryCounts {
    int soonDue = 0;
    int overdue = 0;
};
CreatorInventoryCounts countCreatorInventory(const std::vector<CreatorDevice> &devices, const QDate &today);

// A category group's heading: a folder icon, the name and the number of records.
QWidget *deviceGroupHeader(const QString &name, int count, bool tight);

} // namespace orvel
