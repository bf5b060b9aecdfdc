// A second process that changes its own time zone while it runs, for the tests of the
// readers' cache of day offsets (the suites themselves never change the zone):
//   orvel_zone_switch <step>...
// Each step "TZ=<text>" sets TZ. Before the first and after each step it prints local
// midnight of 2024-03-06 in UTC, built and parsed, and the local hour of 2024-03-06T12:00Z,
// so the day is cached when the zone changes. Each reading is taken inside a LocalZoneHold, as
// a store's read of many rows is, so a hold begun after a change must see the new zone.
#include "core/utils/instant.h"

#include <QString>
#include <cstdlib>
#include <iostream>

namespace {

void printReadings()
{
    using namespace orvel;
    const LocalZoneHold hold;
    const Instant midnight = Instant::local(2024, 3, 6);
    const Instant parsed = Instant::parse(QStringLiteral("2024-03-06T00:00"));
    const Instant noon = Instant::fromMicrosecondsSinceEpoch(Instant::utc(2024, 3, 6, 12).microsecondsSinceEpoch(), false);
    std::cout << midnight.toUtc().toIsoString().toStdString() << ' ' << parsed.toUtc().toIsoString().toStdString() << ' '
              << noon.hour() << std::endl;
}

} // namespace

int main(int argc, char **argv)
{
    printReadings();
    for (int i = 1; i < argc; ++i) {
        const QString step = QString::fromLocal8Bit(argv[i]);
        if (!step.startsWith(QStringLiteral("TZ=")))
            return 2;
        setenv("TZ", step.mid(3).toLocal8Bit().constData(), 1);
        printReadings();
    }
    return 0;
}
