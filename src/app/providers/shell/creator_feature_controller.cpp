/*
 * Publishes false first, then replaces it from a queued database read, unless a change through the
 * setter has already made the stored value out of date.
 */
#include "app/providers/shell/creator_feature_controller.h"

#include "data/settings/app_settings.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kCreatorEnabledKey = u"orvel_creator_enabled"_s;

} // namespace

CreatorFeatureController::CreatorFeatureController(AppDatabase &database) : StateController(false), _database(database)
{
    QMetaObject::invokeMethod(&_context, [this] { _load(); }, Qt::QueuedConnection);
}

bool readCreatorEnabled(AppDatabase &database)
{
    const std::optional<QString> stored = readAppSetting(database, kCreatorEnabledKey);
    // An empty optional compares unequal to any value, so a missing row gives true, as does any
    // text but "0".
    return stored != u"0"_s;
}

void CreatorFeatureController::_load()
{
    bool enabled = false;
    try {
        enabled = readCreatorEnabled(_database);
    } catch (const std::exception &) {
        return; // an unreadable switch keeps the workspace hidden rather than ending the event loop
    }
    if (isDisposed() || _writes != 0)
        return;
    setState(enabled);
}

void CreatorFeatureController::setEnabled(bool enabled)
{
    // Counted before listeners run, so a load dispatched from inside setState already sees the
    // change and leaves it alone.
    ++_writes;
    setState(enabled);
    writeAppSetting(_database, kCreatorEnabledKey, enabled ? u"1"_s : u"0"_s);
}

} // namespace orvel
