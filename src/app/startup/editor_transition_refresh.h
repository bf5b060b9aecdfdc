#pragma once

#include <QtGlobal>
#include <memory>

namespace orvel {

class EditorTransitionCoordinator;
class ProviderContainer;

// Rebuilds the data views each time the editors were retired and rebound around an operation
// that replaced or rebound the database; after a restore (the database's restore generation
// rose) also the focus timer, from the restored row, and the sync installation's values.
class EditorTransitionRefresh {
public:
    explicit EditorTransitionRefresh(ProviderContainer &container);
    ~EditorTransitionRefresh();
    EditorTransitionRefresh(const EditorTransitionRefresh &) = delete;
    EditorTransitionRefresh &operator=(const EditorTransitionRefresh &) = delete;

private:
    void _refresh();

    ProviderContainer &_container;
    std::shared_ptr<EditorTransitionCoordinator> _coordinator;
    qint64 _viewEpoch;
    qint64 _restoreGeneration;
    int _listener = 0;
};

} // namespace orvel
