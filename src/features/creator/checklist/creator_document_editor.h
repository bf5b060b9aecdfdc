#pragma once

#include "domain/models/creator/creator_idea_document_block.h"
#include "domain/models/creator/creator_idea_task.h"
#include "domain/models/creator/creator_task_progress.h"
#include "features/creator/checklist/creator_checklist_text.h"
#include "services/close/close_preparation.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;

namespace orvel {

class CreatorChecklistField;

// Stores the blocks as the idea's whole document, given the rows the editor expects the store
// to hold; answers the stored rows, one per block in block order; throws on failure.
using CreatorChecklistSave = std::function<QList<CreatorIdeaTask>(
    qint64 ideaId, const QList<CreatorIdeaDocumentBlock> &blocks, const QList<CreatorIdeaTask> &expected)>;

// Edits one content idea's blocks as plain checklist lines ("creator-document-editor"): two
// blanks per level, "☐ "/"☑ " before a to-do, "- [ ] " typed turns into a marker. Every change
// is reconciled onto the blocks, keeping the row of each surviving line, and saved 550 ms
// after the last change, one save at a time; a save typed for one idea is only ever stored
// under that idea, and an answer that does not map one to one onto the blocks is refused.
class CreatorDocumentEditor : public QWidget {
public:
    CreatorDocumentEditor(qint64 ideaId, const QList<CreatorIdeaTask> &tasks, CreatorChecklistSave onSave,
                          std::function<void(const CreatorTaskProgress &)> onProgressChanged,
                          QWidget *parent = nullptr);
    ~CreatorDocumentEditor() override;

    // The parent's current rows. Another idea first saves what was typed for the old one, then
    // shows the new rows; rows of the same idea that changed while the user has unsaved text
    // or the field has focus are held back, and a conflict offers to load them.
    void setIdea(qint64 ideaId, const QList<CreatorIdeaTask> &tasks);
    // Saves a pending change now; false while a failure or conflict shows.
    bool flush();

    QString text() const;
    const QList<CreatorChecklistBlock> &blocks() const { return _blocks; }
    QString statusText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct SaveRequest {
        qint64 ideaId = 0;
        QList<CreatorChecklistBlock> blocks;
        QList<CreatorIdeaTask> expected;
    };

    void _onTextChanged();
    void _reconcile(const QString &text);
    void _replaceRange(int start, int end, const QString &replacement, int caret);
    bool _handleKey(int key, Qt::KeyboardModifiers modifiers);
    void _changeIndent(bool outdent);
    void _insertNewBlock();
    bool _structuralBackspace();
    void _toggleMarker(int offset);
    void _queueSave();
    void _startNextSave();
    void _runSave(SaveRequest request);
    void _applyExternal(const QList<CreatorIdeaTask> &tasks);
    void _applyDeferredIfSafe();
    void _resetFromTasks(const QList<CreatorIdeaTask> &tasks);
    void _writeText(const QString &text, int caret);
    void _notifyProgress();
    void _setStatus(std::optional<QString> message, bool offerReload = false);
    bool _busy() const;

    qint64 _ideaId;
    CreatorChecklistSave _onSave;
    std::function<void(const CreatorTaskProgress &)> _onProgressChanged;
    CreatorChecklistField *_field;
    QLabel *_status;
    QPushButton *_reload;
    QTimer *_saveTimer;
    CreatorChecklistKeys _keys;
    QList<CreatorChecklistBlock> _blocks;
    QString _lastText;
    QList<CreatorIdeaTask> _baselineTasks;
    std::optional<QList<CreatorIdeaTask>> _deferredTasks;
    std::optional<SaveRequest> _queuedSave;
    bool _saveInFlight = false;
    bool _externalDuringSave = false;
    bool _hasLocalEdits = false;
    bool _applyingEdit = false;
    std::optional<QString> _statusMessage;
    std::optional<QString> _lastProgressSignature;
    std::shared_ptr<const EditorFlush> _pendingFlush;
};

} // namespace orvel
