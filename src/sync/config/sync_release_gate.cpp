/*
 * Names the sync capabilities known to this build and joins the released ones into one
 * comma-separated string.
 */
#include "sync/config/sync_release_gate.h"

using namespace Qt::StringLiterals;

namespace orvel {

// Capabilities held back from this build: none until a capability ships disabled.
SyncReleaseGate::SyncReleaseGate() = default;

const QStringList &SyncReleaseGate::capabilities()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. The order here is the order in releasedCapabilityList, and a name must not
    // contain a comma, as that is the separator.
    static const QStringList names = {
        u"routine-target-history-v1"_s,     u"task-recurrence-v1"_s,
        u"task-organization-v1"_s,          u"creator-task-planning-v1"_s,
        u"creator-collaborations-v1"_s,     u"creator-workspace-v1"_s,
        u"creator-template-columns-v1"_s,   u"creator-platform-time-v1"_s,
        u"creator-collaboration-details-v1"_s, u"creator-collaboration-links-v1"_s,
        u"creator-production-stages-v1"_s,  u"creator-workflow-packages-v1"_s,
        u"creator-package-seed-v1"_s,       u"creator-custom-fields-v1"_s,
        u"creator-text-format-v1"_s,        u"creator-text-style-v1"_s,
        u"creator-tables-v1"_s,             u"creator-flex-columns-v1"_s,
        u"notes-v1"_s,                      u"notes-links-v1"_s,
    };
    return names;
}

QString SyncReleaseGate::releasedCapabilityList() const
{
    // Names the gate holds back are skipped; if none is released, the result is an empty string.
    QStringList released;
    for (const QString &name : capabilities())
        if (isCapabilityReleased(name))
            released.append(name);
    return released.join(u',');
}

} // namespace orvel
