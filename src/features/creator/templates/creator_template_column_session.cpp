/*
 * Keeps the editing state of one template column apart from the widget that shows it. A pane
 * builds its surface over the session's controller and viewport memory, starts at the session's
 * stored view position and writes that position back when it is destroyed, so a later pane over
 * the same session continues there. Since the pane shares ownership of the session, the controller
 * outlasts the surface that listens to it.
 */
#include "features/creator/templates/creator_template_column_session.h"

#include "editor/view/creator_editor_viewport.h"

#include <QEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// An id, a title, a table, indentation, another block type or a tick each make the row count as
// content.
bool isUntouchedPlaceholder(const CreatorIdeaDocumentBlock &block)
{
    return !block.id && block.title.isEmpty() && !block.table && block.depth == 0
           && block.blockType == CreatorIdeaBlockType::paragraph && !block.isCompleted;
}

} // namespace

TemplateColumnSession::TemplateColumnSession(const QList<CreatorIdeaDocumentBlock> &blocks, bool startedEmpty,
                                             std::function<void()> onChanged)
    : _controller(std::make_unique<EditorDocumentController>(
          blocks.isEmpty() ? QList{CreatorIdeaDocumentBlock{.createdAt = Instant::now()}} : blocks)),
      _startedEmpty(startedEmpty), _openingRevision(_controller->revision()),
      _listener(_controller->addListener(std::move(onChanged)))
{
}

TemplateColumnSession::~TemplateColumnSession()
{
    // Removed before dispose so that the owner's callback cannot run from the teardown.
    _controller->removeListener(_listener);
    _controller->dispose();
}

QList<CreatorIdeaDocumentBlock> TemplateColumnSession::exportBlocks() const
{
    QList<CreatorIdeaDocumentBlock> blocks = _controller->exportBlocks();
    // Needed because an empty column is opened over one made-up paragraph; without this test,
    // merely opening such a column would export one block instead of none.
    if (_startedEmpty && blocks.size() == 1 && isUntouchedPlaceholder(blocks.front()))
        return {};
    return blocks;
}

void TemplateColumnSession::finishComposing()
{
    if (_controller->isDisposed() || !_controller->compositionIsActive())
        return;
    // Just the composing range is cleared in the copied value; text and selection go back
    // unchanged.
    EditorEditingValue value = _controller->value();
    value.composing = EditorTextRange::empty();
    _controller->applyEditingValue(value);
}

TemplateColumnPane::TemplateColumnPane(std::shared_ptr<TemplateColumnSession> session,
                                       PlatformEditorClipboard *clipboard, std::function<void()> onActivate,
                                       QWidget *parent)
    : QWidget(parent), _session(std::move(session)), _onActivate(std::move(onActivate))
{
    CreatorEditorViewportConfiguration configuration;
    configuration.controller = &_session->controller();
    configuration.viewportMemory = &_session->viewportMemory();
    configuration.clipboard = clipboard;
    configuration.findScopeLabel = u"Bu sütun"_s;
    configuration.initialPosition = _session->viewPosition;
    configuration.colors = CreatorEditorViewportColors::fromPalette(palette());
    _surface = new CreatorEditorViewport(std::move(configuration), this);
    _surface->setObjectName(u"creator-template-column-surface"_s);
    _surface->installEventFilter(this);
    _surface->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_surface);
}

TemplateColumnPane::~TemplateColumnPane()
{
    if (std::optional<EditorViewPosition> position = _surface->captureViewPosition())
        _session->viewPosition = std::move(position);
    // The surface listens to the session's controller, so it goes while the session is whole.
    delete _surface;
    _session->finishComposing();
}

bool TemplateColumnPane::eventFilter(QObject *watched, QEvent *event)
{
    // Presses and focus are observed, not consumed: the base result is passed on, so the surface
    // still handles them.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn)
        _onActivate();
    return QWidget::eventFilter(watched, event);
}

} // namespace orvel
