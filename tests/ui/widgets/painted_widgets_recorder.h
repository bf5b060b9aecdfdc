#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace orvel::testing {

// Every widget that receives a paint event while the recorder lives, to tell whether an update
// drew anything beyond the parts it changed.
class PaintedWidgetsRecorder : public QObject {
public:
    PaintedWidgetsRecorder() { qApp->installEventFilter(this); }
    ~PaintedWidgetsRecorder() override { qApp->removeEventFilter(this); }

    bool painted(const QWidget *widget) const
    {
        return std::any_of(_painted.begin(), _painted.end(), [&](const QPointer<QWidget> &p) { return p == widget; });
    }

    // The painted widgets that neither lie in one of `parts` nor hold one (an ancestor draws the
    // background under a changed part), each by its key or, unnamed, its class and its parent's key.
    QStringList paintedOutside(const std::vector<const QWidget *> &parts) const
    {
        QStringList outside;
        for (const QPointer<QWidget> &widget : _painted) {
            if (!widget)
                continue;
            const bool related = std::any_of(parts.begin(), parts.end(), [&](const QWidget *part) {
                return part == widget || part->isAncestorOf(widget) || widget->isAncestorOf(part);
            });
            if (!related)
                outside << describe(widget);
        }
        return outside;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (!painted(widget))
                _painted.emplace_back(widget);
        }
        return false;
    }

private:
    static QString describe(const QWidget *widget)
    {
        if (!widget->objectName().isEmpty())
            return widget->objectName();
        const QWidget *parent = widget->parentWidget();
        return QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" in ")
               + (parent ? parent->objectName() : QStringLiteral("(none)"));
    }

    std::vector<QPointer<QWidget>> _painted;
};

} // namespace orvel::testing
