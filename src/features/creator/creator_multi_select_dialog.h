#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace orvel {

// One choice of the multi-select dialog.
struct CreatorSelectOption {
    qint64 id = 0;
    QString label;
};

struct CreatorMultiSelectRequest {
    QString title;
    QString emptyText; // shown instead of the list when there are no options
    std::vector<CreatorSelectOption> options;
    std::vector<qint64> selectedIds;
};

// A list of check boxes ("creator-multi-select-dialog", each row "creator-multi-select-" and
// the option's id). "Kaydet" closes it with the ticked ids: the preselected ones the user left
// ticked, ids of no option among them, then the newly ticked ones, in that order; "Vazgeç" or a
// dismissal give nothing. Without options "Kaydet" is disabled.
QDialog *showCreatorMultiSelectDialog(QWidget *context, CreatorMultiSelectRequest request,
                                      std::function<void(std::optional<std::vector<qint64>>)> onResult);

} // namespace orvel
