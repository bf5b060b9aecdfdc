/*
 * Appends a chosen template to the end of the document's columns, in steps joined by callbacks:
 * pick from the library, confirm, append. `_busy` is set at the start and stays set across both
 * dialogs, so the exits of a live workspace go through `_endTemplateImport`, which releases it.
 * The document shown in the question is compared with the current one before anything is added.
 * After the append the session pool is retired and installed again from the new tasks.
 */
#include "features/creator/workspace/creator_document_workspace.h"

#include "application/common/command_executor.h"
#include "core/errors/errors.h"
#include "domain/document/creator_document_snapshot.h"
#include "domain/models/creator/templates/creator_template_columns.h"
#include "editor/session/creator_workspace_sessions.h"
#include "features/creator/templates/creator_template_library.h"
#include "features/shared/planner/task_confirmation.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Builds the question from counts alone and changes nothing. With `count` 2 and `resultCount` 4 it
// announces "2 → 4"; with equal counts it says that the number stays.
QString importQuestion(const CreatorTemplate &picked, int documentBlocks, int activeColumn, int count, int resultCount)
{
    QString text = u"“"_s + picked.name() + u"” şablonundan "_s + QString::number(picked.blocks().size())
                   + u" blok eklenecek.\n\nMevcut "_s + QString::number(documentBlocks)
                   + u" blok silinmez veya değiştirilmez. "_s;
    // A one-column template goes to the active column, whose index starts at zero, so index 1 is
    // shown as column 2.
    text += picked.layout().count() == 1
                ? QString::number(activeColumn + 1) + u". sütunun sonuna eklenir."_s
                : u"Şablonun her sütunu, belgedeki aynı numaralı sütunun sonuna eklenir."_s;
    text += u"\n\n"_s;
    text += resultCount == count ? u"Sütun sayısı "_s + QString::number(count) + u" olarak kalır."_s
                                 : u"Sütun sayısı "_s + QString::number(count) + u" → "_s
                                       + QString::number(resultCount) + u" olacak; yeni sütunlar açılacak."_s;
    return text + u" Mevcut sütun genişlikleri korunur."_s;
}

} // namespace

void CreatorDocumentWorkspace::importTemplate()
{
    if (!_sessions || _frozen || _busy)
        return;
    _busy = true;
    _refresh();
    try {
        // Ends without a failure text, so a message already in `_layoutMessage` stays visible.
        if (!_flushEditors() || _layoutStale)
            return _endTemplateImport();
    } catch (const std::exception &) {
        return _endTemplateImport(u"Şablon aktarılamadı: "_s + errorTextForm(std::current_exception()));
    }
    // The target column is fixed before the library opens and passed along, so later steps do not
    // read `_activeColumn` again.
    const int active = _activeColumn;
    const std::weak_ptr<int> alive = _alive;
    showCreatorTemplateLibrary(
        this, _parameters.store,
        [this, alive, active](std::optional<CreatorTemplate> picked) {
            if (!alive.expired())
                _templatePicked(picked, active);
        },
        {.container = _parameters.container});
}

void CreatorDocumentWorkspace::_templatePicked(const std::optional<CreatorTemplate> &picked, int activeColumn)
{
    // Closing the library without a choice still has to release `_busy`.
    if (!picked || !_sessions)
        return _endTemplateImport();
    // Whatever a column still holds in its keyboard is stored before the question is asked.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    try {
        // Flushed a second time because the editors may have received text since the first flush.
        if (!_flushEditors() || _layoutStale)
            return _endTemplateImport();
    } catch (const std::exception &) {
        return _endTemplateImport(u"Şablon aktarılamadı: "_s + errorTextForm(std::current_exception()));
    }
    _confirmTemplate(*picked, activeColumn);
}

void CreatorDocumentWorkspace::_confirmTemplate(const CreatorTemplate &picked, int activeColumn)
{
    const CreatorColumnDocument &document = _sessions->document();
    // Copies of the tasks and weights as they are now; `_appendTemplate` compares the tasks and
    // calculates the new widths from the weights.
    const QList<CreatorIdeaTask> shownTasks = document.tasks();
    const int count = document.count();
    const QList<double> shownWeights = _columnWeights;
    // An import never removes columns: 3 columns with a one-column template stay 3, while 2 with a
    // four-column template become 4.
    const int resultCount = std::max<qint64>(count, picked.layout().count());
    const std::weak_ptr<int> alive = _alive;
    QDialog *dialog = showTaskConfirmation(
        this,
        {.name = u"creator-template-import"_s,
         .title = u"Şablon belgeye eklensin mi?"_s,
         .text = importQuestion(picked, int(shownTasks.size()), activeColumn, count, resultCount),
         .confirmText = u"Belgenin sonuna ekle"_s},
        [this, alive, picked, activeColumn, shownTasks, count, shownWeights](bool confirmed) {
            if (alive.expired())
                return;
            if (!confirmed)
                return _endTemplateImport();
            _appendTemplate(picked, activeColumn, shownTasks, count, shownWeights);
        });
    dialog->setObjectName(u"creator-template-import-confirmation"_s);
    if (auto *apply = dialog->findChild<QPushButton *>(u"creator-template-import-confirm"_s))
        apply->setObjectName(u"creator-template-import-apply"_s);
}

void CreatorDocumentWorkspace::_appendTemplate(const CreatorTemplate &picked, int activeColumn,
                                               const QList<CreatorIdeaTask> &shownTasks, int shownCount,
                                               const QList<double> &shownWeights)
{
    try {
        // The cheap column count is compared first, then the content. A mismatch throws before the
        // import, and the catch below turns it into the message shown to the user.
        if (!_sessions || _sessions->document().count() != shownCount
            || creatorDocumentSnapshot(_sessions->document().tasks()) != creatorDocumentSnapshot(shownTasks))
            throw StateError(u"Belge önizlemeden sonra değişti. Şablon eklenmedi; yeniden seçin."_s);
        CreatorColumnDocument &document = _sessions->document();
        document.importColumns(creatorTemplateImportColumns(picked, document.count(), activeColumn));
        // A one-column template leaves the widths alone; a wider one derives them from the weights
        // held when the question was asked.
        if (picked.layout().count() > 1)
            _columnWeights = creatorTemplateImportWeights(shownWeights, picked.layout());
        _persistLayout();
        // A stale layout ends the import before the pool is rebuilt and keeps the message already
        // stored.
        if (_layoutStale)
            return _endTemplateImport(_layoutMessage);
        // The columns open again over the appended blocks, each with a session of its own.
        _parameters.tasks = document.tasks();
        // `document` refers into the pool, so its tasks must be copied out before this call.
        _retirePool();
        _installDocument(_storedLayout);
        _stageRecoveryLayout();
        _endTemplateImport();
    } catch (const std::exception &) {
        _endTemplateImport(u"Şablon aktarılamadı: "_s + errorTextForm(std::current_exception()));
    }
}

// Without a failure the earlier message is kept. `_busy` is cleared before the refresh so that the
// refresh sees the workspace as free.
void CreatorDocumentWorkspace::_endTemplateImport(const std::optional<QString> &failure)
{
    if (failure)
        _layoutMessage = failure;
    _busy = false;
    _refresh();
}

} // namespace orvel
