/*
 * Arranges three input widgets made elsewhere, plus an add button of its own, in one of three
 * layouts chosen by width. A single pure function turns a width into rectangles and a total
 * height, and both the size queries and the resize handler use it, so the reported height matches
 * the placed one. There is no QLayout: each resize sets the geometry by hand and then fixes the
 * widget's height to suit.
 */
#include "features/tasks/page/tasks_page_composer.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kComposerRowHeight = 46;
constexpr int kComposerGap = 12;
constexpr int kComposerSideWidth = 224;
constexpr double kComposerAddTint = 0.22;

} // namespace

TasksPageComposer::TasksPageComposer(QWidget *field, QWidget *date, QWidget *assignment, std::function<void()> onAdd,
                                     QWidget *parent)
    : QWidget(parent), _field(field), _date(date), _assignment(assignment),
      _add(new OrvelIconButton(OrvelIcon::add, u"Görev ekle"_s, this, kComposerRowHeight))
{
    // Reparenting hands ownership to this widget. It also comes before the setTabOrder calls,
    // which need their widgets in the same window.
    for (QWidget *part : {_field, _date, _assignment})
        part->setParent(this);
    _add->setObjectName(u"task-primary-add-button"_s);
    _add->setFixedSize(kComposerRowHeight, kComposerRowHeight);
    _add->setIcon(orvelIcon(OrvelIcon::add, OrvelTheme::primary()));
    const QColor tint = mixColors(palette().color(QPalette::Base), OrvelTheme::primary(), kComposerAddTint);
    _add->setStyleSheet(u"QToolButton { background-color: %1; border: none; border-radius: 10px; }"_s.arg(tint.name()));
    connect(_add, &QToolButton::clicked, this, [onAdd = std::move(onAdd)] {
        if (onAdd)
            onAdd();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Tab order as the user reads the row.
    setTabOrder(_field, _date);
    setTabOrder(_date, _assignment);
    setTabOrder(_assignment, _add);
}

void TasksPageComposer::setBusy(bool busy) { _add->setEnabled(!busy); }

TasksPageComposer::Places TasksPageComposer::placesFor(int width)
{
    Places places;
    const int h = kComposerRowHeight;
    switch (taskComposerLayoutFor(width)) {
    case TaskComposerLayout::oneRow: {
        // At 760 px the field gets 760 - 2 * (12 + 224) = 288, the date starts at 300 and the
        // assignment at 536, ending exactly at 760. The add rectangle stays empty here.
        const int fieldWidth = std::max(0, width - 2 * (kComposerGap + kComposerSideWidth));
        places.field = QRect(0, 0, fieldWidth, h);
        places.date = QRect(fieldWidth + kComposerGap, 0, kComposerSideWidth, h);
        places.assignment = QRect(places.date.right() + 1 + kComposerGap, 0, kComposerSideWidth, h);
        places.height = h;
        break;
    }
    case TaskComposerLayout::twoLines: {
        places.field = QRect(0, 0, width, h);
        const int top = h + kComposerGap;
        // At 500 px each half is (500 - 46 - 24) / 2 = 215, so the assignment ends at 442 and the
        // button starts at 454.
        const int shared = std::max(0, (width - h - 2 * kComposerGap) / 2);
        places.date = QRect(0, top, shared, h);
        places.assignment = QRect(shared + kComposerGap, top, shared, h);
        places.add = QRect(width - h, top, h, h);
        places.height = top + h;
        break;
    }
    case TaskComposerLayout::stacked: {
        int top = 0;
        for (QRect *place : {&places.field, &places.date, &places.assignment}) {
            *place = QRect(0, top, width, h);
            top += h + kComposerGap;
        }
        // After three rows top is 3 * 58 = 174, giving a height of 220.
        places.add = QRect(width - h, top, h, h);
        places.height = top + h;
        break;
    }
    }
    return places;
}

int TasksPageComposer::heightForWidth(int width) const { return placesFor(width).height; }

QSize TasksPageComposer::sizeHint() const { return {760, heightForWidth(std::max(width(), 1))}; }

void TasksPageComposer::resizeEvent(QResizeEvent *)
{
    const Places places = placesFor(width());
    _field->setGeometry(places.field);
    _date->setGeometry(places.date);
    _assignment->setGeometry(places.assignment);
    // An empty rectangle means this arrangement has no button.
    _add->setVisible(!places.add.isEmpty());
    if (!places.add.isEmpty())
        _add->setGeometry(places.add);
    // The header's height follows the arrangement.
    if (minimumHeight() != places.height)
        setFixedHeight(places.height);
}

} // namespace orvel
