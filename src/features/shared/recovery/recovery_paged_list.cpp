/*
 * Numbers the page loads, keeps the outcome of the newest, and turns it into the page shown by a
 * stacked widget. The caller keeps the number from beginLoad and hands it to finishLoad with the
 * outcome. Neither call touches the widgets, so show has to follow before a change is visible.
 */
#include "features/shared/recovery/recovery_paged_list.h"

#include "features/shared/recovery/recovery_dialog_frame.h"
#include "features/shared/recovery/recovery_entry_list.h"

#include <QPushButton>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// In the order recoveryPagedListColumn stacks them.
enum class PagedListState { loading, failed, empty, list };

} // namespace

// _states is declared before _column, so its null default is set before the column call receives
// it; in the other order the default would overwrite the stack pointer.
RecoveryPagedList::RecoveryPagedList(Config config)
    : _retry(recoveryRetryButton(config.prefix + u"page-retry"_s, u"Yeniden dene"_s)),
      _list(new RecoveryEntryList(config.prefix + u"list"_s, std::move(config.chosen))),
      _pages(new RecoveryPageNavigation(config.prefix, std::move(config.previous), std::move(config.next))),
      _column(recoveryPagedListColumn(config.prefix, config.failure, _retry, config.empty, _list, _pages, _states))
{
    QObject::connect(_retry, &QPushButton::clicked, _retry, std::move(config.retry));
}

quint64 RecoveryPagedList::beginLoad()
{
    _loading = true;
    _failed = false;
    return ++_generation;
}

bool RecoveryPagedList::finishLoad(quint64 generation, bool failed)
{
    // With loads 1 and 2 begun, the answer to 1 stops here and leaves the flags alone, so the list
    // still counts as loading until 2 answers.
    if (generation != _generation)
        return false;
    _loading = false;
    _failed = failed;
    return true;
}

void RecoveryPagedList::show(bool empty, bool busy, std::optional<int> chosen, int pageIndex, bool previousEnabled,
                             bool nextEnabled)
{
    _retry->setEnabled(!busy);
    _list->setEnabled(!busy);
    // Loading wins over a failure, and a failure over an empty page.
    _states->setCurrentIndex(int(_loading ? PagedListState::loading
                                 : _failed ? PagedListState::failed
                                 : empty   ? PagedListState::empty
                                           : PagedListState::list));
    _list->setChosen(chosen);
    _pages->showPage(pageIndex, previousEnabled, nextEnabled);
}

} // namespace orvel
