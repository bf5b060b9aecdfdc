#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator/creator_idea_document_block.h"
#include "domain/models/creator/templates/creator_template.h"
#include "features/creator/templates/creator_template_library_state.h"
#include "services/close/close_preparation.h"
#include "services/close/ui_delay.h"

#include <QList>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace orvel {

class CreatorColumnCountPicker;
class CreatorResizableColumns;
class EditorDocumentController;
class OrvelIconLabel;
class PlatformEditorClipboard;
class QtEditorClipboard;
class TemplateColumnSession;

enum class CreatorTemplateSaveStatus { clean, unsaved, saving, saved, error };

struct CreatorTemplateEditorOptions {
    // How the autosave waits its 400 ms after the last change; tests move time by hand.
    UiDelay autosaveDelay = eventLoopDelay;
};

// The page on which a template is created (no template given) or edited: its name, its
// column count and one plain editor per column. Every change is saved through `onSave` 400 ms
// after the last one, and whatever is younger than that is saved before the page goes, by
// whichever way it goes: its back button, its tab or the window closing, the application
// going inactive, or the page being destroyed. Leaving through the back button waits for the
// save and stays while it fails. UI thread only.
class CreatorTemplateEditorPage : public QWidget {
public:
    CreatorTemplateEditorPage(std::optional<CreatorTemplate> source, CreatorTemplateSave onSave,
                              CreatorTemplateEditorOptions options = {}, QWidget *parent = nullptr);
    ~CreatorTemplateEditorPage() override;

    // Saves what is pending now; true when nothing is left unsaved.
    bool flush();
    CreatorTemplateSaveStatus status() const { return _status; }
    int columnCount() const { return int(_columns.size()); }
    // Applies a column count; refused with a message while removed columns hold content.
    void setColumnCount(int count);
    // Removes the focus, saves and closes the page when everything is stored.
    void goBack();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Snapshot {
        int token = 0;
        QString signature;
        CreatorTemplate value;
    };

    void _buildFrame();
    QWidget *_buildToolbar();
    QWidget *_buildColumn(int index);
    void _refreshColumns();
    void _refreshStatus();
    void _refreshToolbar();

    std::shared_ptr<TemplateColumnSession> _sessionFor(int index);
    void _setActiveColumn(int index);
    void _weightsChanged(const QList<double> &weights);
    EditorDocumentController *_activeController();

    QString _changeToken() const;
    void _documentChanged(int index);
    void _contentChanged();
    void _scheduleAutosave();
    void _ensureDrain();
    void _drainSaveQueue();
    void _retrySave();
    Snapshot _captureSnapshot() const;
    QList<CreatorIdeaDocumentBlock> _exportColumn(int index) const;
    QList<CreatorIdeaDocumentBlock> _exportBlocks() const;
    CreatorTemplateLayout _exportLayout() const;
    QString _contentSignature() const;
    QString _storedName() const;
    int _visibleContentCount() const;
    void _showMessage(const QString &message);

    CreatorTemplateSave _onSave;
    CreatorTemplateEditorOptions _options;
    bool _isNew;
    QString _id;
    Instant _createdAt;
    std::unique_ptr<QtEditorClipboard> _clipboardChannel;
    std::unique_ptr<PlatformEditorClipboard> _clipboard;

    std::vector<QList<CreatorIdeaDocumentBlock>> _columns;
    std::map<int, std::shared_ptr<TemplateColumnSession>> _sessions;
    std::vector<bool> _startedEmpty;
    QList<double> _weights;
    int _activeColumn = 0;

    int _changeGeneration = 0;
    int _savedGeneration = 0;
    QString _changeTokenText;
    QString _savedSignature;
    int _autosaveTicket = 0;
    bool _draining = false;
    bool _leaving = false;
    bool _canPop = false;
    bool _disposed = false;
    bool _shownOnce = false;
    CreatorTemplateSaveStatus _status = CreatorTemplateSaveStatus::clean;
    std::optional<QString> _errorText;
    std::shared_ptr<const EditorFlush> _pendingFlush;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    QLineEdit *_name = nullptr;
    QLabel *_nameCount = nullptr;
    OrvelIconLabel *_statusIcon = nullptr;
    QLabel *_statusText = nullptr;
    QToolButton *_retry = nullptr;
    CreatorColumnCountPicker *_countPicker = nullptr;
    QLabel *_contentCount = nullptr;
    QLabel *_error = nullptr;
    QToolButton *_undo = nullptr;
    QToolButton *_redo = nullptr;
    QToolButton *_todo = nullptr;
    QVBoxLayout *_documentColumn = nullptr;
    CreatorResizableColumns *_columnsView = nullptr;
};

} // namespace orvel
