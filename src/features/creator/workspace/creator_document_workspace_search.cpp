/*
 * Opens the replace and overview dialogs over the columns of the current session pool and acts on
 * their results. Both first refuse to start while a word is being composed, then store a fresh
 * token in `_overviewValid`, which marks a dialog as open and tells it whether its results still
 * hold. The dialog callbacks run later, so they check the alive token, the pool pointer and the
 * column documents again before they act. Replace changes text through its plan, while overview
 * switches the active column and reveals the chosen place.
 */
#include "features/creator/workspace/creator_document_workspace.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_workspace_sessions.h"
#include "features/shared/document/dialogs/creator_document_overview_dialog.h"
#include "features/shared/document/dialogs/creator_document_replace_dialog.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "features/shared/recovery/creator_recovery_availability.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvel {

// The list holds plain pointers into the pool's sessions, so later callbacks compare the pool and
// the document addresses before relying on it.
QList<CreatorOverviewColumn> CreatorDocumentWorkspace::_overviewColumns()
{
    // Every column takes part, the unopened ones too.
    QList<CreatorOverviewColumn> columns;
    for (int index = 0; index < _sessions->document().count(); ++index)
        columns.push_back({index, &_sessions->at(index).document()});
    return columns;
}

// Stops at the first column with an unfinished word and tells the user, because the callers clear
// the focus next and that would interrupt the input method.
bool CreatorDocumentWorkspace::_searchMayOpen(const QList<CreatorOverviewColumn> &columns)
{
    for (const CreatorOverviewColumn &column : columns) {
        if (column.controller->compositionIsActive()) {
            SnackBarOverlay::of(this).showMessage(u"Önce yazmakta olduğunuz kelimeyi tamamlayın."_s, kSnackBarDuration);
            return false;
        }
    }
    return true;
}

void CreatorDocumentWorkspace::_invalidateOverview() { _turnFalseLater(&CreatorDocumentWorkspace::_overviewValid); }

void CreatorDocumentWorkspace::showReplace()
{
    // A set `_overviewValid` means that one of the two dialogs is still open, so a second one is
    // refused until the close callback resets it.
    if (_frozen || _busy || _overviewValid || !_sessions)
        return;
    const QList<CreatorOverviewColumn> columns = _overviewColumns();
    const QList<CreatorNativeDocumentSession *> opened = _sessions->opened();
    // An unresolved conflict in an opened column stops the replace before any token or listener
    // exists, so this early return leaves nothing to undo.
    for (const CreatorNativeDocumentSession *session : opened) {
        if (session->hasConflict()) {
            SnackBarOverlay::of(this).showMessage(
                u"Önce belgedeki kayıt çakışmasını çözün. Yazdıklarınız korunuyor."_s, kSnackBarDuration);
            return;
        }
    }
    if (!_searchMayOpen(columns))
        return;
    // The member, the dialog and the callbacks share this one token, so turning it off is seen by
    // all of them.
    const auto valid = std::make_shared<CreatorRecoveryAvailability>(true);
    _overviewValid = valid;
    // A column that runs into a conflict while the dialog is open makes its review stale.
    auto listeners = std::make_shared<std::vector<std::pair<CreatorNativeDocumentSession *, int>>>();
    // The list is shared with the close callback, which needs the same session and listener pairs
    // to unregister them.
    for (CreatorNativeDocumentSession *session : opened)
        listeners->emplace_back(session, session->addListener([this, session] {
            if (session->hasConflict())
                _invalidateOverview();
        }));
    const std::weak_ptr<int> alive = _alive;
    const CreatorWorkspaceSessions *pool = _sessions.get();
    const auto apply = [this, alive, valid, pool, columns](const CreatorDocumentReplacePlan &plan) {
        // Nothing is changed unless the document is still the one that was reviewed. With three
        // columns listed and a fourth added since, 4 differs from 3 and the replace is refused.
        if (alive.expired() || _busy || !valid->available() || _sessions.get() != pool
            || _sessions->document().count() != columns.size() || !plan.isCurrent() || plan.changedMatches() == 0)
            return false;
        // All columns are checked before the first change. Comparing addresses also catches a
        // column whose document was replaced by another at the same index.
        for (const CreatorOverviewColumn &column : columns) {
            CreatorNativeDocumentSession *session = _sessions->peek(column.index);
            if (!session || session->hasConflict() || &session->document() != column.controller)
                return false;
        }
        // Success means that the full plan went through: with 5 planned matches, a result of 4
        // reports false.
        return plan.apply() == plan.changedMatches();
    };
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    showCreatorDocumentReplaceDialog(
        this,
        {.columns = columns,
         .available = valid,
         .apply = apply,
         .note = u"Geri al, her sütunda ayrı çalışır. Değişiklikler sütun sütun kaydedilir; kayıt durumunu "
                 "sütunların altında izleyebilirsiniz."_s},
        [this, alive, valid, pool, listeners](std::optional<int> changed) {
            if (alive.expired())
                return;
            // The stored session pointers belong to the pool seen at opening, so they are used
            // only while that pool is still in place.
            if (_sessions.get() == pool)
                for (const auto &[session, listener] : *listeners)
                    session->removeListener(listener);
            // Resets only its own token, since a newer dialog may have stored another one in the
            // meantime.
            if (_overviewValid == valid)
                _overviewValid.reset();
            if (changed && *changed > 0)
                SnackBarOverlay::of(this).showMessage(
                    QString::number(*changed) + u" eşleşme değiştirildi. Geri al her sütunda ayrı çalışır."_s,
                    kSnackBarDuration);
            handKeyboardToActiveEditor();
        });
}

void CreatorDocumentWorkspace::showOverview()
{
    // Conflicts are not checked here as in `showReplace`, because this path writes no text.
    if (_frozen || _busy || _overviewValid || !_sessions)
        return;
    const QList<CreatorOverviewColumn> columns = _overviewColumns();
    if (!_searchMayOpen(columns))
        return;
    const auto valid = std::make_shared<CreatorRecoveryAvailability>(true);
    _overviewValid = valid;
    const std::weak_ptr<int> alive = _alive;
    const CreatorWorkspaceSessions *pool = _sessions.get();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    showCreatorDocumentOverviewDialog(
        this, columns, valid, [this, alive, valid, pool](std::optional<CreatorOverviewTarget> target) {
            if (alive.expired())
                return;
            if (_overviewValid == valid)
                _overviewValid.reset();
            // Evaluated twice, on closing and again in the timer, as the pool or the column can
            // change in between. The index range is tested before `peek` uses it.
            const auto shown = [this, valid, pool, target] {
                return valid->available() && target && _sessions.get() == pool && target->columnIndex >= 0
                       && target->columnIndex < _sessions->document().count()
                       && _sessions->peek(target->columnIndex)
                       && &_sessions->peek(target->columnIndex)->document() == target->controller;
            };
            // Without a target to reveal, the next letter goes back where the caret was.
            if (!shown())
                return handKeyboardToActiveEditor();
            // Set before the refresh and compared again in the timer, so a move to another column
            // in between cancels the reveal.
            _activeColumn = target->columnIndex;
            ++_revealRequest;
            _refresh();
            // The column's editor is laid out after this frame.
            QTimer::singleShot(0, this, [this, alive, shown, target] {
                if (alive.expired() || !shown() || _activeColumn != target->columnIndex)
                    return;
                CreatorNativeDocumentEditor *editor = paneEditor(target->columnIndex);
                // A missing editor or a place that can no longer be revealed ends in a message,
                // and the keyboard returns to the active editor.
                if (!editor || !editor->revealOverviewTarget(*target)) {
                    SnackBarOverlay::of(this).showMessage(u"Sonuç değişti. Belgede bul’u yeniden açın."_s,
                                                          kSnackBarDuration);
                    handKeyboardToActiveEditor();
                }
            });
        });
}

} // namespace orvel
