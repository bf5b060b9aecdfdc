#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace orvel {

// The frames of an editor view, as a declarative toolkit would run them: a build requested
// any number of times runs once, in a posted event ahead of the repaint it causes, and the
// callbacks added for "after the frame" (also by the build itself) run right after that
// build, each once. A callback added while the callbacks run waits for the next frame. A
// repaint of the view's window asked for before the build (it then comes first) runs the
// waiting frame before it draws. Nothing runs once the object is gone, so the view's deferred
// work cannot outlive it. UI thread only.
class EditorViewFrames final : public QObject {
public:
    explicit EditorViewFrames(std::function<void()> build, QObject *parent = nullptr);

    void requestBuild();
    // Also requests a frame, so the callback runs soon.
    void addPostFrameCallback(std::function<void()> callback);
    // The window whose repaints run a waiting frame first, in place of the one before.
    void buildBeforeRepaintsOf(QWidget *window);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _schedule();
    void _runFrame();

    std::function<void()> _build;
    QPointer<QWidget> _window;
    std::vector<std::function<void()>> _postFrameCallbacks;
    bool _buildRequested = false;
    bool _framePending = false;
    bool _running = false;
};

} // namespace orvel
