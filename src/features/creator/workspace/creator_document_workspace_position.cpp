/*
 * Remembers where the editor stood in a document, as one local record per idea holding the active
 * column and the view of each known column. The record that _readPositionRecord returns has to
 * pass through _applyPosition first, because _savePosition writes only over a record whose
 * "_owner" is text.
 */
#include "features/creator/workspace/creator_document_workspace.h"

#include "domain/repositories/creator_workspace_store.h"
#include "features/shared/document/creator_native_document_editor.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QString positionKey(qint64 ideaId) { return u"editor-position:"_s + QString::number(ideaId); }

} // namespace

std::optional<Json> CreatorDocumentWorkspace::_readPositionRecord(CreatorWorkspaceStore &store, qint64 ideaId)
{
    try {
        std::optional<Json> record = store.read(positionKey(ideaId));
        if (record && record->is_object())
            return record;
    } catch (const std::exception &) {
        // Where the editor was is a convenience: without it the document opens at its top.
    }
    return std::nullopt;
}

void CreatorDocumentWorkspace::_applyPosition(std::optional<Json> record)
{
    // Kept even when it holds no position yet, since a later save needs its owner.
    _positionRecord = std::move(record);
    if (!_positionRecord)
        return;
    try {
        const Json &stored = (*_positionRecord)["position"];
        if (stored.is_null())
            return;
        const std::optional<EditorWorkspacePosition> position = EditorWorkspacePosition::fromJson(stored);
        if (!position)
            return;
        _activeColumn = std::max(position->activeColumn, 0);
        _viewPositions.clear();
        for (const auto &[index, view] : position->columns)
            _viewPositions.insert_or_assign(index, view);
    } catch (const std::exception &) {
        // Without a record _savePosition writes nothing, so an unreadable one is not overwritten.
        _positionRecord.reset();
    }
}

EditorWorkspacePosition CreatorDocumentWorkspace::_capturePosition() const
{
    // Starts from the remembered views: with 0 and 2 remembered and only 0 open, column 0 is
    // captured anew and 2 keeps its old view.
    std::map<int, EditorViewPosition> views = _viewPositions;
    for (const auto &[index, editor] : _paneKeys)
        if (editor)
            if (const std::optional<EditorViewPosition> view = editor->captureViewPosition())
                views.insert_or_assign(index, *view);
    EditorWorkspacePosition position{.activeColumn = _activeColumn};
    for (const auto &[index, view] : views)
        position.columns.append({index, view});
    return position;
}

void CreatorDocumentWorkspace::_savePosition()
{
    if (!_positionRecord || !(*_positionRecord)["_owner"].is_string())
        return;
    const Json value = {{"_owner", (*_positionRecord)["_owner"]}, {"position", _capturePosition().toJson()}};
    const QString key = positionKey(_parameters.ideaId);
    try {
        _parameters.store->write(key, value, _positionRecord);
        // Read back so that the next save hands the store its own current record as the previous
        // one.
        _positionRecord = _parameters.store->read(key);
    } catch (const std::exception &) {
        qDebug() << "Creator: local editor position could not be saved.";
    }
}

} // namespace orvel
