/*
 * Lays out a pane's strip as two sideways scrolling areas: the tabs take whatever width is left,
 * and the control group gets a fixed width computed by fitControls. That width is worked out again
 * when the strip is resized, when the group's content asks for a new layout, and when global
 * controls are added. Clicks go out through the optional callbacks in Actions, and the tab buttons
 * and the history state are pushed in from outside.
 */
#include "ui/workspace/workspace_tab_strip.h"

#include "ui/widgets/orvel_icons.h"
#include "ui/workspace/workspace_section.h"
#include "ui/workspace/workspace_tab_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kStripHeight = 42;
constexpr double kControlsShare = 0.6;
constexpr int kControlsMaxWidth = 360;

// Expects content that already has its layout, since QScrollArea wants the layout in place before
// setWidget.
QScrollArea *sidewaysScroller(QWidget *content, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::NoFocus);
    // Lets the content grow to the viewport's width, which gives the tab row's stretch room to
    // fill; wider content keeps its size and scrolls.
    area->setWidgetResizable(true);
    area->setWidget(content);
    area->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns the content's background filling on.
    content->setAutoFillBackground(false);
    return area;
}

} // namespace

WorkspaceTabStrip::WorkspaceTabStrip(int pane, Actions actions, QWidget *parent)
    : QWidget(parent), _actions(std::move(actions))
{
    setObjectName(u"workspace-tab-strip-"_s + QString::number(pane));
    setFixedHeight(kStripHeight);

    auto *tabs = new QWidget;
    _tabRow = new QHBoxLayout(tabs);
    _tabRow->setContentsMargins(4, 4, 4, 4);
    _tabRow->setSpacing(2);
    // Keeps the tabs packed to the left. setTabs counts on this stretch being the last item of the
    // row.
    _tabRow->addStretch(1);
    auto *tabArea = sidewaysScroller(tabs, this);

    auto *controls = new QWidget;
    _controlsRow = new QHBoxLayout(controls);
    _controlsRow->setContentsMargins(4, 6, 8, 6);
    _controlsRow->setSpacing(2);
    auto *sectionMenuButton = new OrvelIconButton(OrvelIcon::add, u"Bölüm aç"_s, controls);
    sectionMenuButton->setObjectName(u"workspace-section-picker-"_s + QString::number(pane));
    _sectionMenu = new QMenu(sectionMenuButton);
    sectionMenuButton->setMenu(_sectionMenu);
    sectionMenuButton->setPopupMode(QToolButton::InstantPopup);
    sectionMenuButton->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
    // Filled on each opening, so the entries follow the sections enabled at that moment.
    connect(_sectionMenu, &QMenu::aboutToShow, this, [this] { _fillSectionMenu(); });
    _back = new OrvelIconButton(OrvelIcon::back, u"Geri"_s, controls);
    _back->setObjectName(u"workspace-back-"_s + QString::number(pane));
    _forward = new OrvelIconButton(OrvelIcon::forward, u"İleri"_s, controls);
    _forward->setObjectName(u"workspace-forward-"_s + QString::number(pane));
    connect(_back, &QToolButton::clicked, this, [this] {
        if (_actions.goBack)
            _actions.goBack();
    });
    connect(_forward, &QToolButton::clicked, this, [this] {
        if (_actions.goForward)
            _actions.goForward();
    });
    _controlsRow->addWidget(sectionMenuButton);
    _controlsRow->addWidget(_back);
    _controlsRow->addWidget(_forward);
    // Must be set before the event filter is installed, because eventFilter reads it for every
    // event it sees.
    _controlsArea = sidewaysScroller(controls, this);
    // What the group holds changes size after the fact (a control shown or hidden).
    controls->installEventFilter(this);

    auto *row = new QHBoxLayout(this);
    // The free pixel at the bottom is where paintEvent draws the dividing line; without it the
    // scroll areas would cover that line.
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(0);
    row->addWidget(tabArea, 1);
    row->addWidget(_controlsArea, 0);
}

// Replaces the row's buttons. Those taken out only leave the layout: removeWidget neither hides
// nor deletes them. With three buttons the row counts four items, so the loop runs from index 2
// down to 0, and going backwards keeps the remaining indexes valid.
void WorkspaceTabStrip::setTabs(const std::vector<WorkspaceTabButton *> &tabs)
{
    // The row ends in its stretch; the buttons go before it in the given order.
    for (int index = _tabRow->count() - 2; index >= 0; --index) {
        QLayoutItem *item = _tabRow->itemAt(index);
        if (item->widget())
            _tabRow->removeWidget(item->widget());
    }
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        _tabRow->insertWidget(int(index), tabs[index]);
        // Needed because Qt hides a widget when it gets a new parent.
        tabs[index]->show();
    }
}

void WorkspaceTabStrip::setHistory(bool canGoBack, bool canGoForward)
{
    _back->setEnabled(canGoBack);
    _forward->setEnabled(canGoForward);
}

void WorkspaceTabStrip::holdControls(QWidget *controls)
{
    // A repeated call for controls already held here must not append them again. Otherwise
    // addWidget takes them over from their former parent, which is how they move between strips.
    if (controls->parentWidget() != _controlsArea->widget())
        _controlsRow->addWidget(controls);
    controls->show();
    fitControls();
}

// A LayoutRequest on the group's content means that its size hint may have changed. The event is
// only observed and goes on to the content, which still needs it for its own layout.
bool WorkspaceTabStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _controlsArea->widget() && event->type() == QEvent::LayoutRequest)
        fitControls();
    return QWidget::eventFilter(watched, event);
}

void WorkspaceTabStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), palette().color(QPalette::Mid));
}

void WorkspaceTabStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The group's limit is a share of the strip's width, so it changes with every resize.
    fitControls();
}

void WorkspaceTabStrip::_fillSectionMenu()
{
    // Drops the entries of the previous opening, which would otherwise pile up; without a section
    // source the menu stays empty.
    _sectionMenu->clear();
    if (!_actions.enabledSections)
        return;
    for (const WorkspaceSection section : _actions.enabledSections()) {
        auto *entry = _sectionMenu->addAction(workspaceSectionTitle(section));
        connect(entry, &QAction::triggered, this, [this, section] {
            if (_actions.openSection)
                _actions.openSection(section);
        });
    }
}

// Gives the group the width it wants, up to the limit. At a strip width of 500 the limit is 300,
// so a group wanting 340 gets 300 and its first 40 pixels scroll away. At 800 the share would be
// 480, and the cap of 360 applies instead.
void WorkspaceTabStrip::fitControls()
{
    const int wanted = _controlsArea->widget()->sizeHint().width();
    const int limit = std::min(int(width() * kControlsShare), kControlsMaxWidth);
    _controlsArea->setFixedWidth(std::min(wanted, limit));
    // Anchored at the right end: when the group does not fit, its start scrolls away.
    QTimer::singleShot(0, this, [this] {
        // Read one turn of the event loop later, since the bar's maximum follows the new width
        // only once the layout has run.
        QScrollBar *bar = _controlsArea->horizontalScrollBar();
        bar->setValue(bar->maximum());
    });
}

} // namespace orvel
