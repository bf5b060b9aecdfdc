/*
 * Manages the template page's columns: opening their editing sessions on demand, exporting their
 * content and changing their number. _columns holds the blocks a column started with and _sessions
 * the live state of those opened so far, so exports and counts ask the session first and fall back
 * to _columns. _columns and _startedEmpty run in parallel by index, and _sessions uses the same
 * index as its key. Accepted weight and count changes and edits reported by a session lead to
 * _contentChanged, which arranges saving.
 */
#include "features/creator/templates/creator_template_editor_page.h"

#include "core/errors/errors.h"
#include "core/platform/platform_editor_clipboard.h"
#include "domain/models/creator/templates/creator_column_rules.h"
#include "domain/models/creator/templates/creator_template_columns.h"
#include "domain/models/creator/workspace/creator_workspace_document_rules.h"
#include "editor/controller/editor_document_controller.h"
#include "features/creator/templates/creator_template_column_session.h"
#include "features/shared/document/columns/creator_column_count_picker.h"
#include "features/shared/document/columns/creator_resizable_columns.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

std::shared_ptr<TemplateColumnSession> CreatorTemplateEditorPage::_sessionFor(int index)
{
    if (index < 0 || index >= int(_columns.size()))
        throw RangeError(u"No template column "_s + QString::number(index), u"index"_s);
    auto found = _sessions.find(index);
    if (found == _sessions.end()) {
        // A session may report while the page is being torn down; the expired _alive then keeps
        // the callback from touching the page.
        const std::weak_ptr<int> alive = _alive;
        auto session = std::make_shared<TemplateColumnSession>(
            _columns[std::size_t(index)], _startedEmpty[std::size_t(index)], [this, alive, index] {
                if (!alive.expired())
                    _documentChanged(index);
            });
        found = _sessions.emplace(index, std::move(session)).first;
    }
    return found->second;
}

QWidget *CreatorTemplateEditorPage::_buildColumn(int index)
{
    auto *pane = new TemplateColumnPane(_sessionFor(index), _clipboard.get(), [this, index] { _setActiveColumn(index); });
    pane->setObjectName(u"creator-template-column-"_s + QString::number(index));
    return pane;
}

void CreatorTemplateEditorPage::_refreshColumns()
{
    const CreatorResizableColumns::Configuration configuration{
        .columnCount = int(_columns.size()), .weights = _weights, .activeColumn = _activeColumn, .revealRequest = 0};
    _countPicker->setCount(int(_columns.size()));
    if (!_columnsView) {
        _columnsView = new CreatorResizableColumns(
            configuration, [this](int index) { return _buildColumn(index); },
            [this](const QList<double> &weights) { _weightsChanged(weights); },
            [this](int index) { _setActiveColumn(index); });
        _columnsView->setObjectName(u"creator-template-columns"_s);
        _documentColumn->addWidget(_columnsView, 1);
    } else {
        _columnsView->setConfiguration(configuration);
    }
}

void CreatorTemplateEditorPage::_setActiveColumn(int index)
{
    if (index < 0 || index >= int(_columns.size()) || index == _activeColumn)
        return;
    _sessionFor(index);
    _activeColumn = index;
    _refreshColumns();
    _refreshToolbar();
}

// Null just when there are no columns; otherwise the index is clamped and the session is opened if
// it was not yet, so a call can add to _sessions.
EditorDocumentController *CreatorTemplateEditorPage::_activeController()
{
    if (_columns.empty())
        return nullptr;
    return &_sessionFor(std::clamp(_activeColumn, 0, int(_columns.size()) - 1))->controller();
}

void CreatorTemplateEditorPage::_weightsChanged(const QList<double> &weights)
{
    if (weights == _weights)
        return;
    _weights = weights;
    _contentChanged();
}

QList<CreatorIdeaDocumentBlock> CreatorTemplateEditorPage::_exportColumn(int index) const
{
    const auto session = _sessions.find(index);
    // Edits do not update _columns, so once a session exists its blocks must be used instead.
    if (session == _sessions.end())
        return _columns.at(std::size_t(index));
    return session->second->exportBlocks();
}

QList<CreatorIdeaDocumentBlock> CreatorTemplateEditorPage::_exportBlocks() const
{
    QList<CreatorIdeaDocumentBlock> blocks;
    for (int index = 0; index < int(_columns.size()); ++index)
        blocks += _exportColumn(index);
    return blocks;
}

CreatorTemplateLayout CreatorTemplateEditorPage::_exportLayout() const
{
    QList<qint64> counts;
    // The counts follow the order in which _exportBlocks joins the columns: columns of 2, 0 and 3
    // blocks give counts 2, 0, 3 over one list of five, which is how the list can be split again.
    for (int index = 0; index < int(_columns.size()); ++index)
        counts.append(_exportColumn(index).size());
    return CreatorTemplateLayout(qint64(_columns.size()), _weights, counts);
}

int CreatorTemplateEditorPage::_visibleContentCount() const
{
    int count = 0;
    for (int index = 0; index < int(_columns.size()); ++index) {
        // An unopened empty column counts as one, the placeholder row it shows once opened:
        // columns of 3 and 0 blocks give 4.
        if (const auto session = _sessions.find(index); session != _sessions.end())
            count += int(session->second->controller().rows().size());
        else
            count += std::max<int>(1, int(_columns[std::size_t(index)].size()));
    }
    return count;
}

// Works on copies until the new layout has passed validation and changes the members after that;
// each refusal puts the picker back to the current count and leaves the columns as they were.
void CreatorTemplateEditorPage::setColumnCount(int count)
{
    validateCreatorColumnCount(count);
    const int current = int(_columns.size());
    if (count == current)
        return;
    if (count < current) {
        QList<CreatorIdeaDocumentBlock> removed;
        bool composing = false;
        for (int index = count; index < current; ++index) {
            removed += _exportColumn(index);
            // An open composition blocks removal by itself, even if the exported blocks show no
            // content yet.
            if (const auto session = _sessions.find(index); session != _sessions.end())
                composing = composing || session->second->controller().compositionIsActive();
        }
        if (composing || creatorColumnHasContent(removed)) {
            _showMessage(u"Kaldırılacak sütunlarda içerik var. Önce içeriği taşıyın veya sütunları boşaltın."_s);
            _countPicker->setCount(current);
            return;
        }
    }
    // Kept columns keep their weights and added ones get 1.0: weights 2 and 1 become 2, 1, 1 for
    // three columns, or 2 alone for one.
    QList<double> weights = _weights.mid(0, std::min<qsizetype>(count, _weights.size()));
    while (weights.size() < count)
        weights.append(1.0);
    try {
        QList<CreatorIdeaDocumentBlock> blocks;
        QList<qint64> counts;
        for (int index = 0; index < count; ++index) {
            const QList<CreatorIdeaDocumentBlock> column = index < current ? _exportColumn(index) : QList<CreatorIdeaDocumentBlock>{};
            blocks += creatorBlocksWithoutIds(column);
            counts.append(column.size());
        }
        // A trial template with the new layout, built much as a save builds it, so that a layout
        // that cannot be stored is refused here rather than at the next autosave.
        const CreatorTemplate candidate({.id = _id,
                                         .name = _storedName(),
                                         .blocks = blocks,
                                         .layout = CreatorTemplateLayout(count, weights, counts),
                                         .createdAt = _createdAt,
                                         .updatedAt = later(_createdAt, Instant::now())});
        validateCreatorWorkspaceTemplate(candidate.toJson());
    } catch (const FormatError &error) {
        _showMessage(error.message());
        _countPicker->setCount(current);
        return;
    } catch (const std::exception &) {
        _showMessage(u"Şablon sütun düzeni 1 MiB sınırını aşıyor."_s);
        _countPicker->setCount(current);
        return;
    }
    _weights = weights;
    if (count < current) {
        _columns.resize(std::size_t(count));
        _startedEmpty.resize(std::size_t(count));
        _activeColumn = std::clamp(_activeColumn, 0, count - 1);
    } else {
        _columns.resize(std::size_t(count));
        // Marked as started empty, so an added column exports no blocks until its placeholder row
        // is touched.
        _startedEmpty.resize(std::size_t(count), true);
    }
    // The columns view lets go of the removed panes first; each pane holds its session until then.
    std::vector<std::shared_ptr<TemplateColumnSession>> removedSessions;
    // The sessions have to leave the map: going from 3 columns to 2 and back to 3 would otherwise
    // bring back the old third column's content.
    for (auto it = _sessions.lower_bound(count); it != _sessions.end();) {
        removedSessions.push_back(std::move(it->second));
        it = _sessions.erase(it);
    }
    _refreshColumns();
    removedSessions.clear();
    _contentChanged();
    _refreshToolbar();
}

} // namespace orvel
