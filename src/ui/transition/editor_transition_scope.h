#pragma once

#include <QWidget>
#include <memory>

namespace orvel {

class EditorTransitionCoordinator;

// Hands the coordinator to every editor below it: an editor finds it with maybeOf.
class EditorTransitionScope final : public QWidget {
public:
    EditorTransitionScope(std::shared_ptr<EditorTransitionCoordinator> coordinator, QWidget *child,
                          QWidget *parent = nullptr);

    const std::shared_ptr<EditorTransitionCoordinator> &coordinator() const { return _coordinator; }

    // The coordinator of the nearest scope around `widget`, or null outside any.
    static std::shared_ptr<EditorTransitionCoordinator> maybeOf(const QWidget *widget);

private:
    std::shared_ptr<EditorTransitionCoordinator> _coordinator;
};

} // namespace orvel
