/*
 * Lists the given sections as a column of buttons in a dialog that showOrvelDialog builds and
 * shows. A click passes the button's section to pop, and onPicked goes to the same helper to
 * receive the outcome. An empty list leaves just the heading.
 */
#include "ui/workspace/workspace_section_picker.h"

#include "ui/dialogs/orvel_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

QDialog *showWorkspaceSectionPicker(QWidget *context, const std::vector<WorkspaceSection> &sections,
                                    std::function<void(std::optional<WorkspaceSection>)> onPicked)
{
    // The list is captured by value, so the builder doesn't depend on the caller's vector staying
    // alive.
    const auto build = [sections](QWidget *root, DialogPop<WorkspaceSection> pop) {
        auto *dialog = new QDialog(root);
        dialog->setObjectName(u"workspace-section-picker-dialog"_s);
        dialog->setWindowTitle(u"Bölüm seç"_s);
        auto *column = new QVBoxLayout(dialog);
        column->setContentsMargins(24, 20, 24, 20);
        column->setSpacing(6);
        auto *title = new QLabel(u"Bölüm seç"_s, dialog);
        QFont heading = title->font();
        heading.setPixelSize(20);
        title->setFont(heading);
        column->addWidget(title);
        column->addSpacing(6);
        for (const WorkspaceSection section : sections) {
            // The title is used instead of the label because it doesn't throw: a value outside the
            // enum still gets a button.
            auto *option = new QPushButton(workspaceSectionTitle(section), dialog);
            option->setObjectName(u"workspace-section-option-"_s + QString::number(workspaceSectionNumber(section)));
            option->setStyleSheet(u"QPushButton { text-align: left; padding: 8px 12px; }"_s);
            QObject::connect(option, &QPushButton::clicked, dialog, [pop, section] { pop(section); });
            column->addWidget(option);
        }
        dialog->setMinimumWidth(280);
        return dialog;
    };
    return showOrvelDialog<WorkspaceSection>(context, build, std::move(onPicked));
}

} // namespace orvel
