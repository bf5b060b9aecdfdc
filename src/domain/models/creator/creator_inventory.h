#pragma once

#include "domain/models/creator/creator_device.h"
#include "domain/models/creator/creator_device_category.h"

#include <vector>

namespace orvel {

// The inventory records and their categories, each in its order.
struct CreatorInventory {
    std::vector<CreatorDevice> devices{};
    std::vector<CreatorDeviceCategory> categories{};
};

} // namespace orvel
