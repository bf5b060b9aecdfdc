#pragma once

#include "core/errors/errors.h"

#include <concepts>
#include <functional>
#include <memory>
#include <utility>

namespace orvel {

// A layout that can be measured while it is not yet shown: its configuration runs as
// steps, and it is told when the last one finished.
template <class Layout>
concept EditorStagedLayout = requires(Layout &layout) {
    layout.endStaging();
    layout.dispose();
};

// The step handle of a layout measured in scheduler steps: it owns the staging layout
// until the caller takes the finished result, and disposes it when cancelled first.
template <EditorStagedLayout Layout>
class EditorLayoutPreparation {
public:
    // `nextStep` advances the layout's configuration by one step and answers whether
    // it has finished.
    EditorLayoutPreparation(std::unique_ptr<Layout> layout, std::function<bool()> nextStep)
        : _layout(std::move(layout)), _steps(std::move(nextStep))
    {
    }
    EditorLayoutPreparation(const EditorLayoutPreparation &) = delete;
    EditorLayoutPreparation &operator=(const EditorLayoutPreparation &) = delete;
    ~EditorLayoutPreparation() { cancel(); }

    bool isComplete() const { return _complete; }

    bool step()
    {
        if (!_layout)
            throw StateError(QStringLiteral("Preparation cancelled or transferred."));
        if (_complete)
            return true;
        if (!_steps())
            return false;
        _steps = nullptr;
        _layout->endStaging();
        _complete = true;
        return true;
    }

    // The finished layout, now the caller's.
    std::unique_ptr<Layout> takeResult()
    {
        if (!_complete || !_layout)
            throw StateError(QStringLiteral("A4 preparation is not complete."));
        return std::move(_layout);
    }

    // Safe to call repeatedly and after takeResult.
    void cancel()
    {
        _steps = nullptr;
        if (_layout) {
            std::unique_ptr<Layout> layout = std::move(_layout);
            layout->dispose();
        }
    }

private:
    std::unique_ptr<Layout> _layout;
    std::function<bool()> _steps;
    bool _complete = false;
};

} // namespace orvel
