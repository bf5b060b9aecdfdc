#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QDialog;

namespace orvel {

class EditorTransitionCoordinator;
class EditorTransitionOverlay;

// Wraps the recovery card's content in something of the caller's (the sync account's recovery
// panel); gets the column and returns what the card shows instead.
using EditorTransitionRecoveryDecorator = std::function<QWidget *(QWidget *column)>;

// Keeps the whole workspace mounted under it, so frozen editors keep their state, and while a
// transition runs covers it with a modal overlay that takes every pointer and key event and
// shows the phase. In committing, rebinding and recoveryRequired the workspace is also kept out
// of sight, so documents of the old binding cannot be read; in recoveryRequired the overlay
// offers "Güvenli kurtarmayı dene". The window's open dialogs take no input meanwhile either.
class EditorTransitionBarrier final : public QWidget {
public:
    EditorTransitionBarrier(std::shared_ptr<EditorTransitionCoordinator> coordinator, QWidget *child,
                            EditorTransitionRecoveryDecorator decorator = {}, QWidget *parent = nullptr);
    ~EditorTransitionBarrier() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _follow();
    void _holdDialogs(bool active);

    std::shared_ptr<EditorTransitionCoordinator> _coordinator;
    QWidget *_retained;
    EditorTransitionOverlay *_overlay;
    QList<QPointer<QDialog>> _heldDialogs; // the window's open dialogs, disabled until idle
    int _listener = 0;
};

} // namespace orvel
