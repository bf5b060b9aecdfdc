#pragma once

#include <QByteArray>
#include <gtest/gtest.h>
#include <string>

namespace orvel {

// The core and domain tests run once under Europe/Berlin (daylight saving) and once under
// Europe/Istanbul (UTC+3 all year); CTest sets TZ for the whole process. An expectation that
// depends on the zone names its value in each.
template <typename T>
T perZone(T berlin, T istanbul)
{
    const std::string zone = qgetenv("TZ").toStdString();
    if (zone == "Europe/Istanbul")
        return istanbul;
    EXPECT_EQ(zone, "Europe/Berlin") << "zone-dependent expectations are known for Europe/Berlin and Europe/Istanbul";
    return berlin;
}

} // namespace orvel
