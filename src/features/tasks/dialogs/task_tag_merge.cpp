/*
 * Asks which of several tags with the same name should survive a merge. It sorts a copy of the
 * tags, builds one radio row for each and passes the chosen sync id to the caller; the merge
 * itself is not done here. The choice lives in a shared optional that the rows write and the
 * confirm button reads.
 */
#include "features/tasks/dialogs/task_tag_merge.h"

#include "ui/dialogs/orvel_dialog.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/tasks/dialogs/task_tag_selector_groups.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace orvel {

void showTaskTagMergeChoice(QWidget *context, const std::vector<TaskTag> &tags,
                            std::function<void(std::optional<QString> survivorSyncId)> onResult)
{
    std::vector<TaskTag> rows = tags;
    // Stable, so tags with equal sort order keep the order they were passed in, and with it their
    // copy numbers.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TaskTag &a, const TaskTag &b) { return a.sortOrder() < b.sortOrder(); });
    const DialogBuilder<QString> build = [rows](QWidget *root, DialogPop<QString> pop) {
        auto *dialog = new AlertDialog(root, u"Aynı adlı etiketleri birleştir"_s, u"Vazgeç"_s, u"Birleştir"_s);
        dialog->setObjectName(u"task-tag-merge-dialog"_s);
        auto *text = new QLabel(u"Bir etiketi koruyun. Diğer kopyalar ona taşınır."_s);
        text->setWordWrap(true);
        dialog->content()->addWidget(text);

        // The survivor lives as long as the dialog's buttons can read it.
        const auto survivor = std::make_shared<std::optional<QString>>();
        QPushButton *confirm = dialog->confirmButton();
        confirm->setObjectName(u"task-tag-confirm-merge-button"_s);
        confirm->setEnabled(false);
        auto *choices = new QButtonGroup(dialog);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TaskTag &tag = rows[i];
            // Copy numbers start at 1: the row at index 0 is titled as copy 1.
            auto *row = new QRadioButton(detail::taskTagCopyTitle(int(i) + 1, tag));
            row->setObjectName(u"task-tag-survivor-"_s + tag.syncId());
            choices->addButton(row);
            // Moving from one row to another emits toggled twice, with false for the old row and
            // true for the new one. Only the true signal may write the survivor.
            QObject::connect(row, &QRadioButton::toggled, dialog,
                             [survivor, confirm, syncId = tag.syncId()](bool checked) {
                                 if (!checked)
                                     return;
                                 *survivor = syncId;
                                 confirm->setEnabled(true);
                             });
            dialog->content()->addWidget(row);
        }
        dialog->cancelButton()->setObjectName(u"task-tag-merge-cancel-button"_s);
        QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
        QObject::connect(confirm, &QPushButton::clicked, dialog, [survivor, pop] {
            // The button stays disabled until a row is chosen; this test also keeps an empty
            // optional from being dereferenced.
            if (*survivor)
                pop(**survivor);
        });
        return dialog;
    };
    showOrvelDialog<QString>(context, build, std::move(onResult));
}

} // namespace orvel
