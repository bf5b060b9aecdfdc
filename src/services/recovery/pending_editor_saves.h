#pragma once

#include "services/close/close_preparation.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvel {

// The process's register of every open editor's save-now callback, so that closing a
// workspace tab or the window first writes what its editors hold. Owners are compared by
// identity, and so are the flush callbacks and entries: a flush decides at every step
// against the entry registered at that moment. The register sets no time limit; its
// callers bound the wait. Used on the UI thread only.
class PendingEditorSaves {
public:
    using Owner = const void *;
    // One callback object per editor for its lifetime; compared by identity.
    using PendingFlush = std::shared_ptr<const EditorFlush>;
    using OnBlocked = std::function<void()>;

    struct Entry {
        PendingFlush flush;
        std::optional<qint64> scope;
        OnBlocked onBlocked;
    };

    static PendingEditorSaves &instance();

    // Adds or refreshes the owner's entry. Without a scope the current entry's scope is kept,
    // and without an on-blocked callback as well its callback. The same flush and scope again
    // keep the entry object and only take the new callback.
    void registerEditor(Owner owner, PendingFlush flush, OnBlocked onBlocked = {},
                        std::optional<qint64> scope = std::nullopt);
    std::shared_ptr<const Entry> unregisterEditor(Owner owner);
    bool isRegistered(Owner owner) const { return _entry(owner) != nullptr; }

    // Flushes the editors of one tab, or all, one after the other in registration order;
    // answers true only when every one saved. The first failure stops the flush and calls that
    // editor's on-blocked callback; so does an editor that joined without being flushed.
    void flushScope(qint64 scope, std::function<void(bool)> done);
    void flushAll(std::function<void(bool)> done);

private:
    struct Flush;

    std::shared_ptr<Entry> _entry(Owner owner) const;
    void _flush(std::function<bool(const Entry &)> filter, std::function<void(bool)> done);
    void _notifyBlocked(Owner owner, const std::shared_ptr<Entry> &entry) const;

    std::vector<std::pair<Owner, std::shared_ptr<Entry>>> _entries;
};

} // namespace orvel
