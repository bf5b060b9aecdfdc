/*
 * Collects the folders something can be moved into and lets the user pick one in a dialog. The top
 * level has no folder id, so within the dialog a reserved string stands for it. The dialog's
 * result therefore has two steps: an empty optional means nothing was confirmed, and a confirmed
 * value still has to go through decodeNotesDestination, where an empty optional means the top
 * level.
 */
#include "features/notes/archive/notes_folder_destinations.h"

#include "domain/repositories/notes_store_port.h"
#include "features/shared/widgets/alert_dialog.h"
#include "ui/dialogs/orvel_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <deque>

using namespace Qt::StringLiterals;

namespace orvel {

// The leading null character keeps this value apart from a folder id made of ordinary text.
QString notesRootDestination() { return QString(QChar(0)) + u"notes-root"_s; }

std::optional<QString> decodeNotesDestination(const QString &chosen)
{
    if (chosen == notesRootDestination())
        return std::nullopt;
    return chosen;
}

std::vector<NotesFolderDestination> loadNotesFolderDestinations(NotesStorePort &store,
                                                                const NotesStoreSession &binding,
                                                                const std::optional<QString> &excludeSubtreeRoot,
                                                                const std::function<bool()> &stillWanted)
{
    struct Branch {
        std::optional<QString> id;
        QString label;
    };
    std::vector<NotesFolderDestination> result;
    // The one starting branch has no id and an empty label: it is the top level. With A and C
    // there and B inside A, the result is "A", "C", "A / B".
    std::deque<Branch> queue{Branch{}};
    while (!queue.empty()) {
        // Asked before each store read, not after the last one, so a full list can still come back
        // just after it stopped being wanted.
        if (!stillWanted())
            return {};
        const Branch branch = queue.front();
        queue.pop_front();
        for (const NoteFolder &folder : store.listFolders(binding, branch.id, false)) {
            // Skipping the folder before it is queued drops its whole subtree, as its children are
            // never read. With no excluded id nothing matches.
            if (folder.id == excludeSubtreeRoot)
                continue;
            const QString label = branch.label.isEmpty() ? folder.name : branch.label + u" / "_s + folder.name;
            result.push_back({folder.id, label});
            queue.push_back({folder.id, label});
        }
    }
    return result;
}

void showNotesFolderDestinationDialog(QWidget *context, const std::vector<NotesFolderDestination> &destinations,
                                      const QString &current, std::function<void(std::optional<QString>)> onResult)
{
    showOrvelDialog<QString>(
        context,
        [destinations, current](QWidget *root, DialogPop<QString> pop) -> QDialog * {
            auto *dialog = new AlertDialog(root, u"Hedef klasörü seçin"_s, u"Vazgeç"_s, u"Taşı"_s);
            dialog->setObjectName(u"notes-move-dialog"_s);
            auto *box = new QComboBox(dialog);
            box->setObjectName(u"notes-move-destination"_s);
            // Wider than the usual confirmation: a path can be long.
            dialog->setFixedWidth(508);
            // Keeps a long path from widening the box beyond the fixed dialog.
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            box->addItem(u"Arşiv kökü"_s, notesRootDestination());
            for (const NotesFolderDestination &destination : destinations)
                box->addItem(destination.label, destination.folderId);
            // findData gives -1 for an id no longer listed; the choice then falls back to index 0,
            // the root entry, which must stay first.
            box->setCurrentIndex(std::max(0, box->findData(current)));
            dialog->content()->addWidget(new QLabel(u"Konum"_s, dialog));
            dialog->content()->addWidget(box);
            QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog,
                             [box, pop] { pop(box->currentData().toString()); });
            return dialog;
        },
        std::move(onResult));
}

} // namespace orvel
