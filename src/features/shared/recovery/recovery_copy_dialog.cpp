/*
 * Builds the shell that the copying dialogs share and guards how it closes. buildFrame stacks
 * header, notes, body, error line and buttons in one column and keeps pointers to the widgets
 * whose state changes later. The cancel and close buttons both end in reject, which does nothing
 * while busy() holds, and done drops outstanding page loads and reads before the dialog finishes.
 */
#include "features/shared/recovery/recovery_copy_dialog.h"

#include "features/shared/recovery/recovery_dialog_frame.h"
#include "ui/widgets/dialog_button_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

using namespace Qt::StringLiterals;

namespace orvel {

RecoveryCopyDialog::RecoveryCopyDialog(QWidget *root, QString key) : QDialog(root), _key(std::move(key))
{
    setObjectName(_key + u"dialog"_s);
}

void RecoveryCopyDialog::reject()
{
    if (!busy())
        QDialog::reject();
}

void RecoveryCopyDialog::done(int result)
{
    // The constructor leaves _paged null, so a dialog may finish without a list.
    if (_paged)
        _paged->cancelLoads();
    // A read that remembered the earlier number can see that its answer came too late.
    ++_readGeneration;
    QDialog::done(result);
}

void RecoveryCopyDialog::buildFrame(const Frame &frame, QWidget *leading, const std::vector<QWidget *> &notes,
                                    QWidget *body, const std::vector<QWidget *> &messages)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(frame.padding, frame.padding, frame.padding, frame.padding);
    column->setSpacing(10);
    QHBoxLayout *header = recoveryDialogHeader(this, frame.title, _key + u"close"_s, &_close);
    if (leading)
        header->insertWidget(0, leading);
    column->addLayout(header);
    for (QWidget *note : notes)
        column->addWidget(note);
    column->addWidget(recoveryDialogDivider());
    // A frame height of 600 gives the body 420 pixels, unless minimumBodyHeight is larger.
    if (frame.scrolls)
        body->setFixedHeight(std::max(int(0.7 * frame.size.height()), frame.minimumBodyHeight));
    column->addWidget(body, 1);
    _copyError = recoveryDialogNote(_key + u"copy-error"_s, frame.copyError);
    showAsRecoveryError(*_copyError);
    column->addWidget(_copyError);
    for (QWidget *message : messages)
        column->addWidget(message);
    std::tie(_cancel, _copy) = recoveryDialogActions(this, _key, _key + u"copy"_s, frame.copy);
    column->addLayout(dialogActionRow({_cancel, _copy}));
    setRecoveryDialogContent(this, content, frame.scrolls, _key + u"surface-scroll"_s);
    resize(frame.size);
}

} // namespace orvel
