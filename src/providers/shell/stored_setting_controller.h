#pragma once

#include "core/utils/state_controller.h"
#include "data/settings/app_settings.h"

#include <QObject>
#include <QString>
#include <exception>
#include <optional>

namespace orvel {

class AppDatabase;

// A per-device choice kept in one app_settings row: the default until the row has been read
// at the next turn of the event loop, then what `Codec::decode` makes of it. A choice stored
// before the read finishes wins over it. An unreadable row keeps the default, so a broken
// setting never ends the event loop. Used on the thread that created it.
//
// `Codec` gives `static QString key()`, `static T decode(const std::optional<QString> &)` and
// `static QString encode(const T &)`.
template <class T, class Codec>
class StoredSettingController : public StateController<T> {
public:
    // Whether the initial read is over (also when it failed).
    bool ready() const { return _ready; }
    // Whether a value was chosen through this controller, not only read from the store.
    bool chosen() const { return _writes != 0; }

protected:
    StoredSettingController(AppDatabase &database, T initial) : StateController<T>(std::move(initial)), _database(database)
    {
        QMetaObject::invokeMethod(&_context, [this] { _load(); }, Qt::QueuedConnection);
    }

    // Shows the value at once, then stores it; throws when the write fails, keeping the new
    // value shown.
    void store(T value)
    {
        ++_writes;
        this->setState(value);
        writeAppSetting(_database, Codec::key(), Codec::encode(value));
    }

    // Shows the value at once, then stores it; when the write fails it shows the stored value
    // again (the value shown before when that cannot be read either) and throws, so what is
    // shown never claims a choice that is not kept.
    void storeOrShowStored(T value)
    {
        const T before = this->state();
        try {
            store(std::move(value));
        } catch (...) {
            try {
                this->setState(Codec::decode(readAppSetting(_database, Codec::key())));
            } catch (const std::exception &) {
                this->setState(before);
            }
            throw;
        }
    }

private:
    void _load()
    {
        std::optional<QString> stored;
        try {
            stored = readAppSetting(_database, Codec::key());
        } catch (const std::exception &) {
            _ready = true;
            return;
        }
        _ready = true;
        if (this->isDisposed() || _writes != 0)
            return;
        this->setState(Codec::decode(stored));
    }

    AppDatabase &_database;
    int _writes = 0;
    bool _ready = false;
    QObject _context; // the pending read goes with the controller
};

} // namespace orvel
