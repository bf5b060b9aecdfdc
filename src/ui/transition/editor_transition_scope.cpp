/*
 * Wraps one child widget without margins and answers lookups by climbing the chain of parent
 * widgets, sharing ownership of the coordinator with whoever asks.
 */
#include "ui/transition/editor_transition_scope.h"

#include <QVBoxLayout>

namespace orvel {

EditorTransitionScope::EditorTransitionScope(std::shared_ptr<EditorTransitionCoordinator> coordinator, QWidget *child,
                                             QWidget *parent)
    : QWidget(parent), _coordinator(std::move(coordinator))
{
    setObjectName(QStringLiteral("editor-transition-scope"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

std::shared_ptr<EditorTransitionCoordinator> EditorTransitionScope::maybeOf(const QWidget *widget)
{
    // Starts at `widget` itself, so a scope passed in yields its own coordinator. A null `widget`
    // skips the loop and gives null.
    for (const QWidget *ancestor = widget; ancestor; ancestor = ancestor->parentWidget()) {
        if (const auto *scope = dynamic_cast<const EditorTransitionScope *>(ancestor))
            return scope->coordinator();
    }
    return nullptr;
}

} // namespace orvel
