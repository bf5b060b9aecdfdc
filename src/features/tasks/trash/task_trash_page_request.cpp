/*
 * Turns an offset into a query with the dialog's own page size and hands it on with the callback,
 * so the offsets the dialog counts in and the pages read here share one constant.
 */
#include "features/tasks/trash/task_trash_page_request.h"

#include "features/shared/provider_request.h"
#include "features/tasks/trash/task_trash_dialog_view.h"
#include "providers/read_models/task_read_model_providers.h"

namespace orvel {

void requestTaskTrashPage(const ProviderContainer &container, qint64 offset,
                          std::function<void(const AsyncValue<ArchivedTaskPage> &page)> done)
{
    requestProviderValue(container,
                         archivedTaskPageProvider(
                             ArchivedTaskPageQuery{.offset = offset, .pageSize = TaskTrashDialog::kPageSize}),
                         std::move(done));
}

} // namespace orvel
