#pragma once

#include "editor/metrics/editor_text_metrics.h"
#include "editor/session/editor_session_worker.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QDialog;
class QToolButton;

namespace orvel {

class EditorDocumentController;

// The thin bar under a column editor's toolbar: "Başlıklar", which lists the column's headings
// to jump to, and the word count of the column or of the selection, which opens "Metin sayımı".
// Both dialogs follow the document while they are open. UI thread only.
class CreatorEditorInsights final : public QWidget {
public:
    // With `countWorker`, a column not counted yet is counted there and the bar shows its count
    // once the worker answers; without it, at once.
    CreatorEditorInsights(EditorDocumentController &controller, QString label, std::function<void(int rowKey)> onGoToHeading,
                          EditorSessionWorker countWorker = {}, QWidget *parent = nullptr);
    ~CreatorEditorInsights() override;

    // The editor now edits another controller: a heading picked from the old one moves nothing.
    void setController(EditorDocumentController &controller);

    EditorTextMetrics columnCount() const;
    std::optional<EditorTextMetrics> selectionCount();

private:
    // The column's count, or none while the worker counts it.
    std::optional<EditorTextMetrics> _shownColumnCount();
    void _countOnWorker();
    void _listen();
    void _refresh();
    void _showCounts();
    void _showHeadings();

    EditorDocumentController *_controller;
    QString _label;
    std::function<void(int)> _onGoToHeading;
    EditorSessionWorker _countWorker;
    // The controller whose rows the worker is counting.
    EditorDocumentController *_counting = nullptr;
    int _listener = 0;
    std::optional<QString> _selectionText;
    std::optional<EditorTextMetrics> _selectionMetrics;
    QToolButton *_headings;
    QToolButton *_counts;
    // The open dialogs rebuild their content when the controller changes.
    std::function<void()> _refreshCounts;
    std::function<void()> _refreshHeadings;
};

} // namespace orvel
