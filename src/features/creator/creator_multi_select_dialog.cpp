/*
 * Lets the user tick several options and returns their ids through a callback. The builder passed
 * to showOrvelDialog() fills a shared list with the preselected ids, the check boxes edit that
 * list as they are toggled, and the save button pops a copy of it. Cancelling rejects the dialog
 * without popping.
 */
#include "features/creator/creator_multi_select_dialog.h"

#include "ui/dialogs/orvel_dialog.h"
#include "features/shared/widgets/alert_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kDialogWidth = 460;
constexpr int kMostListHeight = 360;

} // namespace

QDialog *showCreatorMultiSelectDialog(QWidget *context, CreatorMultiSelectRequest request,
                                      std::function<void(std::optional<std::vector<qint64>>)> onResult)
{
    return showOrvelDialog<std::vector<qint64>>(
        context,
        [request = std::move(request)](QWidget *root, DialogPop<std::vector<qint64>> pop) -> QDialog * {
            auto *dialog = new AlertDialog(root, request.title, u"Vazgeç"_s, u"Kaydet"_s);
            dialog->setObjectName(u"creator-multi-select-dialog"_s);
            dialog->setFixedWidth(kDialogWidth);
            // Shared ownership keeps the list alive after the builder returns, for as long as the
            // handlers that hold it exist.
            auto selected = std::make_shared<std::vector<qint64>>();
            // Drops duplicates but keeps the first place of each id: 4, 9, 4 becomes 4, 9.
            for (const qint64 id : request.selectedIds)
                if (std::ranges::find(*selected, id) == selected->end())
                    selected->push_back(id);
            if (request.options.empty()) {
                auto *empty = new QLabel(request.emptyText);
                empty->setObjectName(u"creator-multi-select-empty"_s);
                empty->setWordWrap(true);
                dialog->content()->addWidget(empty);
            } else {
                auto *rows = new QWidget;
                auto *column = new QVBoxLayout(rows);
                column->setContentsMargins(0, 0, 0, 0);
                for (const CreatorSelectOption &option : request.options) {
                    auto *box = new QCheckBox(option.label);
                    box->setObjectName(u"creator-multi-select-"_s + QString::number(option.id));
                    // Set before toggled is connected; otherwise the initial ticks would run the
                    // handler and reorder the preselected ids.
                    box->setChecked(std::ranges::find(*selected, option.id) != selected->end());
                    QObject::connect(box, &QCheckBox::toggled, dialog, [selected, id = option.id](bool ticked) {
                        // Erasing first keeps an id from being listed twice. Unticking 4 in 4, 9
                        // and ticking it again gives 9, 4.
                        std::erase(*selected, id);
                        if (ticked)
                            selected->push_back(id);
                    });
                    column->addWidget(box);
                }
                auto *scroll = new QScrollArea;
                scroll->setFrameShape(QFrame::NoFrame);
                scroll->setWidgetResizable(true);
                scroll->setWidget(rows);
                // The list is as high as its rows up to the limit: a hint of 100 gives 102, one of
                // 500 gives 360 and scrolls.
                scroll->setFixedHeight(std::min(kMostListHeight, rows->sizeHint().height() + 2));
                dialog->content()->addWidget(scroll);
            }
            dialog->cancelButton()->setObjectName(u"creator-multi-select-cancel"_s);
            dialog->confirmButton()->setObjectName(u"creator-multi-select-save"_s);
            dialog->confirmButton()->setEnabled(!request.options.empty());
            QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, [selected, pop] { pop(*selected); });
            return dialog;
        },
        std::move(onResult));
}

} // namespace orvel
