#pragma once

#include "providers/container/async_value.h"
#include "domain/models/archived_task_page.h"

#include <functional>

namespace orvel {

class ProviderContainer;

// Reads one page of the trash (`TaskTrashDialog::kPageSize` roots from `offset`) through
// archivedTaskPageProvider, watching it while it loads; `done` hears once, with the page or its
// error (at once when the page is already there). Nothing is heard when the container ends first.
void requestTaskTrashPage(const ProviderContainer &container, qint64 offset,
                          std::function<void(const AsyncValue<ArchivedTaskPage> &page)> done);

} // namespace orvel
