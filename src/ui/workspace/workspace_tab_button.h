#pragma once

#include <QPointF>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>

namespace orvel {

class WorkspaceTab;

// The entries of a tab's menu, in menu order.
enum class WorkspaceTabAction { move, detach, close };

// The box that draws a tab and takes its pointer: a tap, or a drag with the primary mouse
// button. Keyed "workspace-tab-drag-" and the tab id.
class WorkspaceTabBox : public QWidget {
public:
    struct Gestures {
        std::function<void()> tap;
        std::function<void(QPointF global)> dragStart;
        std::function<void(QPointF global)> dragUpdate;
        std::function<void()> dragFinish;
    };
    WorkspaceTabBox(int tabId, const QString &title, Gestures gestures, QWidget *parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return _active; }
    // The title as drawn at the current width: cut with an ellipsis when it does not fit.
    QString shownTitle() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFont _titleFont() const;
    QRect _titleRect() const;

    Gestures _gestures;
    QString _title;
    QVariantAnimation _highlight; // 0 plain, 1 active
    bool _active = false;
    bool _hovered = false;
    bool _pressed = false;
    bool _dragging = false;
    QPointF _pressAt;
};

// One tab of a pane's strip, keyed "workspace-tab-" and the tab id, with the tab's title as
// tooltip: its box, and a menu button ("Sekme işlemleri") in it.
class WorkspaceTabButton : public QWidget {
public:
    WorkspaceTabButton(const WorkspaceTab &tab, WorkspaceTabBox::Gestures gestures,
                       std::function<void(WorkspaceTabAction)> onAction, QWidget *parent = nullptr);

    WorkspaceTabBox *box() const { return _box; }

private:
    WorkspaceTabBox *_box;
};

} // namespace orvel
