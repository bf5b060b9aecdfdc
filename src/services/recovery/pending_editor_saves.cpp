/*
 * Keeps one entry per open editor and runs their save callbacks one after the other. A run takes a
 * snapshot of the matching entries, then goes through next(), await() and settle() for each, and
 * finish() looks for entries that slipped past it. Since editors may register or leave while a
 * save is pending, each step looks the owner up again and compares entry objects by identity.
 */
#include "services/recovery/pending_editor_saves.h"

#include <map>

namespace orvel {

// One running flush: the entries seen at its start, and the entry object each owner was
// flushed with.
struct PendingEditorSaves::Flush : std::enable_shared_from_this<Flush> {
    PendingEditorSaves *saves = nullptr;
    std::vector<std::pair<Owner, std::shared_ptr<Entry>>> snapshot;
    std::function<bool(const Entry &)> filter;
    std::function<void(bool)> done;
    std::map<Owner, std::shared_ptr<Entry>> flushed;

    void next(std::size_t index)
    {
        if (index == snapshot.size()) {
            finish();
            return;
        }
        const Owner owner = snapshot[index].first;
        std::shared_ptr<Entry> held = saves->_entry(owner);
        if (!held) {
            next(index + 1); // the owner is gone
            return;
        }
        await(index, owner, std::move(held));
    }

    void await(std::size_t index, Owner owner, std::shared_ptr<Entry> held)
    {
        // The callback keeps the run alive through self, because _flush() may return long before
        // an editor answers.
        const auto self = shared_from_this();
        auto answered = std::make_shared<bool>(false);
        try {
            (*held->flush)([self, index, owner, held, answered](bool saved) {
                // The first answer counts. An editor that answers twice, or answers and then
                // throws, would otherwise move the run on twice.
                if (std::exchange(*answered, true))
                    return;
                self->settle(index, owner, held, saved);
            });
        } catch (...) {
            if (std::exchange(*answered, true))
                return;
            settle(index, owner, held, std::nullopt);
        }
    }

    // `saved` is none when the flush threw.
    void settle(std::size_t index, Owner owner, const std::shared_ptr<Entry> &held, std::optional<bool> saved)
    {
        // When the owner unregistered during its own save there is no current entry, and the
        // answer it gave still decides: a failed save stops the run even then.
        const std::shared_ptr<Entry> now = saves->_entry(owner);
        if (now && now != held) {
            await(index, owner, now); // registered again while flushing: flush the new entry
            return;
        }
        if (saved.value_or(false)) {
            // Remembers the entry object and not just the owner, so finish() can tell a saved
            // entry from one that replaced it later.
            flushed[owner] = held;
            next(index + 1);
            return;
        }
        saves->_notifyBlocked(owner, held);
        done(false);
    }

    void finish()
    {
        bool complete = true;
        // Walks a copy, because an on-blocked callback may register or unregister editors. An
        // editor that joined during the run, or was registered anew after its turn, has no
        // matching record in flushed and turns the answer to false.
        for (const auto &[owner, entry] : std::vector(saves->_entries)) {
            if (!filter(*entry))
                continue;
            const auto found = flushed.find(owner);
            if (found != flushed.end() && found->second == entry)
                continue;
            complete = false;
            saves->_notifyBlocked(owner, entry);
        }
        done(complete);
    }
};

PendingEditorSaves &PendingEditorSaves::instance()
{
    static PendingEditorSaves saves;
    return saves;
}

std::shared_ptr<PendingEditorSaves::Entry> PendingEditorSaves::_entry(Owner owner) const
{
    for (const auto &[registered, entry] : _entries)
        if (registered == owner)
            return entry;
    return nullptr;
}

void PendingEditorSaves::registerEditor(Owner owner, PendingFlush flush, OnBlocked onBlocked,
                                        std::optional<qint64> scope)
{
    const std::shared_ptr<Entry> current = _entry(owner);
    if (!scope && current) {
        scope = current->scope;
        if (!onBlocked)
            onBlocked = current->onBlocked;
    }
    // The entry object stays the same here on purpose: a run under way compares by identity, and a
    // new object would make it flush this editor again or count it as unsaved.
    if (current && current->flush == flush && current->scope == scope) {
        current->onBlocked = std::move(onBlocked);
        return;
    }
    auto entry = std::make_shared<Entry>(Entry{std::move(flush), scope, std::move(onBlocked)});
    for (auto &[registered, stored] : _entries)
        if (registered == owner) {
            stored = std::move(entry); // keeps its place in the order
            return;
        }
    _entries.emplace_back(owner, std::move(entry));
}

std::shared_ptr<const PendingEditorSaves::Entry> PendingEditorSaves::unregisterEditor(Owner owner)
{
    for (auto it = _entries.begin(); it != _entries.end(); ++it)
        if (it->first == owner) {
            std::shared_ptr<const Entry> removed = std::move(it->second);
            _entries.erase(it);
            return removed;
        }
    return nullptr;
}

void PendingEditorSaves::flushScope(qint64 scope, std::function<void(bool)> done)
{
    _flush([scope](const Entry &entry) { return entry.scope == scope; }, std::move(done));
}

void PendingEditorSaves::flushAll(std::function<void(bool)> done)
{
    _flush([](const Entry &) { return true; }, std::move(done));
}

void PendingEditorSaves::_flush(std::function<bool(const Entry &)> filter, std::function<void(bool)> done)
{
    auto flush = std::make_shared<Flush>();
    flush->saves = this;
    flush->filter = std::move(filter);
    flush->done = std::move(done);
    // The set and its order are fixed now; editors that join later are met only by the check in
    // finish().
    for (const auto &entry : _entries)
        if (flush->filter(*entry.second))
            flush->snapshot.push_back(entry);
    flush->next(0);
}

void PendingEditorSaves::_notifyBlocked(Owner owner, const std::shared_ptr<Entry> &entry) const
{
    // An entry that was replaced or removed meanwhile is out of date, so its callback is not
    // called.
    if (_entry(owner) != entry || !entry->onBlocked)
        return;
    try {
        entry->onBlocked();
    } catch (...) {
        // The flush has already failed; a failing callback changes nothing about that.
    }
}

} // namespace orvel
