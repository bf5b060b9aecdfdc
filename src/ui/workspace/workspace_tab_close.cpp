/*
 * Asks whether a tab may close, writes its pending saves and hands one yes or no to the caller.
 * closeWorkspaceTab selects the tab and opens a modal confirmation; confirming locks the dialog
 * and runs flushWithinLimit, whose first result unlocks it and pops it with that result. The
 * builder and the answer callback share a `blocked` flag, which tells a failed save from a plain
 * cancel, so that only the former shows a message. workspaceTabCloser wraps this for one scope and
 * declines at once for a tab with no widget to ask over.
 */
#include "ui/workspace/workspace_tab_close.h"

#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/workspace/desktop_workspace_controller.h"
#include "ui/workspace/desktop_workspace_routes.h"
#include "ui/workspace/workspace_navigator.h"
#include "ui/workspace/workspace_tab.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Both the widest the dialog gets and the width it opens at.
constexpr int kCloseDialogMaxWidth = 520;
constexpr std::chrono::milliseconds kKeptOpenMessageDuration{4000};

QString keptOpenMessage()
{
    return u"Sekme açık tutuldu. Kaydedilmemiş düzenlemeyi tamamlayın veya kayıt hatasını giderin."_s;
}

// The confirmation; while it saves, nothing closes it but the flush's answer.
class TabCloseConfirmation : public QDialog {
public:
    TabCloseConfirmation(QWidget *root, const QString &title) : QDialog(root)
    {
        setObjectName(u"workspace-tab-close-dialog"_s);
        setWindowTitle(title);
        setMaximumWidth(kCloseDialogMaxWidth);
        auto *heading = new QLabel(title);
        heading->setObjectName(u"workspace-tab-close-title"_s);
        heading->setWordWrap(true);
        QFont large = heading->font();
        large.setPixelSize(20);
        heading->setFont(large);
        auto *text = new QLabel(u"Otomatik kaydedilen içerik korunur. Henüz gönderilmemiş girişler kapanır. "
                                "Kaydedilmemiş düzenleme formu varsa önce Kaydet veya Vazgeç ile tamamlayın."_s);
        text->setObjectName(u"workspace-tab-close-text"_s);
        text->setWordWrap(true);
        auto *body = new QWidget;
        auto *bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        bodyColumn->setSpacing(16);
        bodyColumn->addWidget(heading);
        bodyColumn->addWidget(text);
        // Only the heading and the text scroll; the buttons sit below in the outer column, so a
        // long tab title cannot push them out of view.
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(body);
        scroll->setMinimumHeight(body->sizeHint().height());

        _cancel = new QPushButton(u"Vazgeç"_s);
        _cancel->setObjectName(u"workspace-tab-close-cancel"_s);
        _confirm = new QPushButton(u"Sekmeyi kapat"_s);
        _confirm->setObjectName(u"workspace-tab-close-confirm"_s);
        // The filled button in the accent, to the right of the text button.
        styleFilledDialogAction(*_confirm, true);
        styleTextDialogAction(*_cancel);
        QHBoxLayout *buttons = dialogActionRow({_cancel, _confirm});

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(20);
        column->addWidget(scroll, 1);
        column->addLayout(buttons);
        resize(kCloseDialogMaxWidth, sizeHint().height());
    }

    QPushButton *cancelButton() const { return _cancel; }
    QPushButton *confirmButton() const { return _confirm; }

    // Locks or unlocks the dialog as a whole: the flag stops reject and closeEvent, and both
    // buttons are disabled so that a second click cannot start another flush.
    void setSaving(bool saving)
    {
        _saving = saving;
        _confirm->setText(saving ? u"Kaydediliyor…"_s : u"Sekmeyi kapat"_s);
        _confirm->setEnabled(!saving);
        _cancel->setEnabled(!saving);
    }

    // QDialog routes Escape here, so doing nothing while saving keeps the dialog up until the
    // flush has settled.
    void reject() override
    {
        if (!_saving)
            QDialog::reject();
    }

protected:
    // The window's own close button arrives here and needs the same guard as Escape; ignoring the
    // event leaves the dialog open.
    void closeEvent(QCloseEvent *event) override
    {
        if (_saving)
            event->ignore();
        else
            QDialog::closeEvent(event);
    }

private:
    QPushButton *_cancel;
    QPushButton *_confirm;
    bool _saving = false;
};

// Writes the tab's saves within the time limit and hears the first of the answer and the limit.
void flushWithinLimit(const WorkspaceTabCloseOptions &options, int tabId, std::function<void(bool)> settle)
{
    // With nothing to write, the answer is given before this function returns and no timer is
    // started.
    if (!options.flushSaves) {
        settle(true);
        return;
    }
    // The flag is on the heap because the timer and the flush each hold their own copy of `once`
    // and must see the same state. If the flush answers true after 2 seconds, the limit's call at
    // 5 seconds finds the flag set and is dropped.
    const auto settled = std::make_shared<bool>(false);
    auto once = [settled, settle = std::move(settle)](bool saved) {
        if (!std::exchange(*settled, true))
            settle(saved);
    };
    // The limit is set up before the flush is called, so a flush that never answers still ends in
    // false.
    options.delay(options.flushTimeLimit, [once] { once(false); });
    try {
        options.flushSaves(tabId, once);
    } catch (...) {
        once(false); // a flush that fails outright keeps the tab as one that answers false
    }
}

} // namespace

void closeWorkspaceTab(QWidget *context, const DesktopWorkspaceScope &scope, const std::shared_ptr<WorkspaceTab> &tab,
                       const WorkspaceTabCloseOptions &options, std::function<void(bool)> answer)
{
    // Happens before the question is asked, so the tab changes even if the user then cancels.
    scope.controller.selectTab(tab->id());
    // Shared because the dialog's click handler writes it and the answer callback reads it after
    // the dialog is done.
    const auto blocked = std::make_shared<bool>(false);
    const QString title = tab->title() + u" sekmesini kapat?"_s;
    // The tab is held weakly, so an open dialog does not keep it alive.
    const auto build = [title, blocked, options, weakTab = std::weak_ptr<WorkspaceTab>(tab)](QWidget *root,
                                                                                              DialogPop<bool> pop) {
        auto *dialog = new TabCloseConfirmation(root, title);
        QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, [pop] { pop(false); });
        QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, [=] {
            dialog->setSaving(true);
            const auto closing = weakTab.lock();
            // The tab went away while the question was open, so there is nothing left to save and
            // closing is allowed. Saving is lifted first because the dialog refuses to be
            // dismissed while it is set.
            if (!closing) {
                dialog->setSaving(false);
                pop(true);
                return;
            }
            closing->focusScope().unfocus();
            // The flush may answer long after the click, so the dialog is watched through a
            // QPointer. If it has been destroyed or hidden by then, the late result is dropped and
            // neither `blocked` nor pop is touched.
            flushWithinLimit(options, closing->id(), [shown = QPointer<TabCloseConfirmation>(dialog), blocked, pop](bool saved) {
                if (!shown || !shown->isVisible())
                    return;
                *blocked = !saved;
                shown->setSaving(false);
                pop(saved);
            });
        });
        return dialog;
    };
    // Taken before the dialog opens and watched, since the window may be gone by the time the user
    // answers.
    const auto window = QPointer<QWidget>(context->window());
    showOrvelDialog<bool>(
        context, build,
        [answer = std::move(answer), blocked, window](std::optional<bool> result) {
            if (*blocked && window)
                SnackBarOverlay::of(window).showMessage(keptOpenMessage(), kKeptOpenMessageDuration);
            // A dialog that ends without a result counts as a refusal.
            answer(result.value_or(false));
        });
}

} // namespace orvel

namespace orvel {

WorkspaceTabCloser workspaceTabCloser(const DesktopWorkspaceScope &scope, WorkspaceTabCloseOptions options)
{
    // The options are copied into the callback, but the scope is held by reference and is used on
    // every call.
    return [&scope, options = std::move(options)](const std::shared_ptr<WorkspaceTab> &tab,
                                                   std::function<void(bool)> answer) {
        // The cast gives null both for a missing navigator and for one that is not a widget;
        // either way the tab is kept, without a question.
        auto *shown = dynamic_cast<QWidget *>(tab->navigator());
        if (!shown) {
            answer(false);
            return;
        }
        closeWorkspaceTab(shown, scope, tab, options, std::move(answer));
    };
}

} // namespace orvel
