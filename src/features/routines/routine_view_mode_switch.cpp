/*
 * Draws a two-segment switch whose checked segment follows what the owner last set, not what was
 * clicked. A click goes to the owner's callback, and setAdvanced then moves the selection.
 * Colours, icons and padding come from _applyStyle, which runs again when the palette or the
 * compact state changes.
 */
#include "features/routines/routine_view_mode_switch.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/desktop_workspace_button_style.h"
#include "ui/widgets/orvel_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace orvel {

RoutineViewModeSwitch::RoutineViewModeSwitch(std::function<void(bool)> onChoose, QWidget *parent)
    : QWidget(parent), _simple(new QPushButton(u"Basit"_s)), _advanced(new QPushButton(u"Gelişmiş"_s))
{
    setObjectName(u"routine-view-mode"_s);
    _simple->setObjectName(u"routine-view-simple"_s);
    _advanced->setObjectName(u"routine-view-advanced"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (QPushButton *segment : {_simple, _advanced}) {
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        // The buttons were made without a parent; adding them to this widget's layout makes the
        // switch their owner.
        row->addWidget(segment);
    }
    // A press asks for the view; the segment shows it only when the owner says so.
    connect(_simple, &QPushButton::clicked, this, [this, onChoose] {
        // The click has already toggled the checkable button, so the shown state is put back
        // first. In this order an owner that calls setAdvanced from within onChoose has the last
        // word.
        setAdvanced(_shownAdvanced);
        onChoose(false);
    });
    connect(_advanced, &QPushButton::clicked, this, [this, onChoose] {
        setAdvanced(_shownAdvanced);
        onChoose(true);
    });
    setAdvanced(false);
    _applyStyle();
}

void RoutineViewModeSwitch::setAdvanced(bool advanced)
{
    _shownAdvanced = advanced;
    // Keeps setChecked from emitting toggled while the two buttons change one after the other.
    const QSignalBlocker quietSimple(_simple);
    const QSignalBlocker quietAdvanced(_advanced);
    _simple->setChecked(!advanced);
    _advanced->setChecked(advanced);
}

void RoutineViewModeSwitch::setCompact(bool compact)
{
    if (compact == _compact)
        return;
    _compact = compact;
    _applyStyle();
}

void RoutineViewModeSwitch::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The icons are drawn in a palette colour, so they must be made again for the new palette.
    if (event->type() == QEvent::PaletteChange)
        _applyStyle();
}

void RoutineViewModeSwitch::_applyStyle()
{
    const DesktopWorkspaceButtonStyle style = desktopWorkspaceSecondaryButtonStyle(palette());
    const QColor text = palette().color(QPalette::ButtonText);
    const QColor selected = mixColors(palette().color(QPalette::Base), OrvelTheme::primary(), 0.22);
    const int padding = _compact ? 10 : 16;
    _simple->setIcon(orvelIcon(OrvelIcon::checklist, text));
    _advanced->setIcon(orvelIcon(OrvelIcon::tune, text));
    for (QPushButton *segment : {_simple, _advanced}) {
        style.applyTo(*segment);
        // Added behind the text already in the sheet, because among rules of equal weight the
        // later one wins. The first arg fills %1, the second fills %2 and %3.
        segment->setStyleSheet(segment->styleSheet()
                               + u" QPushButton { padding: 0 %1px; } QPushButton:checked { background-color: %2;"
                                 " border-color: %3; }"_s.arg(padding)
                                     .arg(selected.name(), OrvelTheme::primary().name()));
    }
}

} // namespace orvel
