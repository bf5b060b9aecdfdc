/*
 * Keeps the orphan pages loaded so far and resolves each later read or copy against them, so an id
 * is usable only once load has returned the page that holds it. A new page is requested by handing
 * the store the page before it.
 */
#include "core/errors/errors.h"
#include "features/shared/recovery/creator_orphan_recovery_dialog.h"

using namespace Qt::StringLiterals;

namespace orvel {

CreatorOrphanRecoveryViewPage CreatorOrphanRecoveryPages::load(int pageIndex)
{
    if (pageIndex < 0 || pageIndex > int(_pages.size()))
        throw RangeError(u"Geçersiz kurtarma sayfası."_s);
    const std::optional<CreatorOrphanRecoveryPage> previous =
        pageIndex == 0 ? std::nullopt : std::optional(_pages[pageIndex - 1]);
    CreatorOrphanRecoveryPage page = _store.page(previous);
    _store.verifyPage(page);
    // Runs only after page and verifyPage have returned, so a throw from either leaves the loaded
    // pages as they were. Reloading page 1 of three keeps page 0, drops 1 and 2, then appends the
    // fresh page 1.
    _pages.resize(pageIndex);
    _pages.push_back(page);
    CreatorOrphanRecoveryViewPage view{{}, page.hasMore};
    for (const CreatorOrphanRecoveryItem &item : page.items)
        view.entries.push_back({item.key, item.changedAt.value_or(Instant::fromMicrosecondsSinceEpoch(0, true)),
                                item.isDraft, item.draftSequence, item.title, item.readable});
    return view;
}

const CreatorOrphanRecoveryItem &CreatorOrphanRecoveryPages::_item(const QString &id) const
{
    for (const CreatorOrphanRecoveryPage &page : _pages)
        for (const CreatorOrphanRecoveryItem &item : page.items)
            if (item.key == id)
                return item;
    throw StateError(u"Kurtarma kaydını yeniden seçin."_s);
}

DocumentRevisionSnapshot CreatorOrphanRecoveryPages::read(const QString &id) { return _store.read(_item(id)); }

void CreatorOrphanRecoveryPages::copy(const QString &id, const DocumentRevisionSnapshot &previewed)
{
    _store.createCopy(_item(id), previewed);
}

} // namespace orvel
