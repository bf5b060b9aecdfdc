/*
 * Draws the line between two panes and turns drags, double clicks and accessibility requests into
 * calls of setRatio(). The mouse handlers share the pointer position and ratio stored at the
 * press, from which each move works out a new ratio. Assistive technology sees the same ratio as a
 * slider in whole percent, and ratioChanged() tells it about changes.
 */
#include "ui/workspace/workspace_pane_divider.h"

#include "ui/workspace/desktop_workspace_layout.h"
#include "ui/workspace/workspace_window.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kDividerWidth = 12;
constexpr double kDividerStep = 0.05;

// Rounds instead of truncating, since a product such as 0.29 * 100 can land just below 29 and
// would lose a percent.
int percentOf(double ratio)
{
    return int(std::lround(ratio * 100));
}

class PaneDividerAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit PaneDividerAccessible(WorkspacePaneDivider *divider)
        : QAccessibleWidget(divider, QAccessible::Slider, u"Bölme ayırıcısı"_s), _divider(divider)
    {
    }

    // The value interface is a second base class at its own address, so the cast must be made here
    // for the void pointer to be right.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return u"Bölme ayırıcısı"_s;
        if (kind == QAccessible::Value)
            return QString::number(percentOf(_divider->ratio())) + u"%"_s;
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return percentOf(_divider->ratio()); }
    // Converts back from percent: 35 sets a ratio of 0.35.
    void setCurrentValue(const QVariant &value) override { _divider->setRatio(value.toDouble() / 100); }
    QVariant maximumValue() const override { return percentOf(WorkspaceWindow::maxRatio); }
    QVariant minimumValue() const override { return percentOf(WorkspaceWindow::minRatio); }
    QVariant minimumStepSize() const override { return percentOf(kDividerStep); }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString &action) override
    {
        // Steps start from the exact ratio, not the rounded percent: 0.5 becomes 0.55 or 0.45.
        if (action == increaseAction())
            _divider->setRatio(_divider->ratio() + kDividerStep);
        else if (action == decreaseAction())
            _divider->setRatio(_divider->ratio() - kDividerStep);
    }

private:
    WorkspacePaneDivider *_divider;
};

// Qt offers this factory objects of other classes as well; null leaves those to the remaining
// factories.
QAccessibleInterface *paneDividerAccessible(const QString &, QObject *object)
{
    if (auto *divider = dynamic_cast<WorkspacePaneDivider *>(object))
        return new PaneDividerAccessible(divider);
    return nullptr;
}

} // namespace

WorkspacePaneDivider::WorkspacePaneDivider(Binding binding, QWidget *parent) : QWidget(parent), _binding(std::move(binding))
{
    // The factory list is global to the program, so the static initialiser installs this one with
    // the first divider and skips it for later ones.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(paneDividerAccessible);
        return true;
    }();
    (void)accessibleInstalled;
    setObjectName(u"workspace-pane-divider"_s);
    setFixedWidth(kDividerWidth);
    setCursor(Qt::SplitHCursor);
    setToolTip(u"Bölmeleri yeniden boyutlandır (çift tıklayın: %50)"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

// Reads the ratio at the time of the call, so call it after the new value is in place.
void WorkspacePaneDivider::ratioChanged()
{
    QAccessibleValueChangeEvent event(this, percentOf(ratio()));
    QAccessible::updateAccessibility(&event);
}

void WorkspacePaneDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(width() / 2, 0, 1, height()), palette().color(QPalette::Mid));
}

void WorkspacePaneDivider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Global coordinates, because the divider moves under the pointer during a drag and local ones
    // would shift with it.
    _dragStartX = event->globalPosition().x();
    _dragStartRatio = ratio();
}

void WorkspacePaneDivider::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Measured from the press, not from the previous move, so rounding does not add up over a
    // drag. An empty result leaves the ratio as it is.
    const auto next = workspaceDividerDragRatio(_dragStartRatio, _dragStartX, event->globalPosition().x(),
                                                _binding.rowWidth());
    if (next)
        setRatio(*next);
}

void WorkspacePaneDivider::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        setRatio(0.5);
}

} // namespace orvel
