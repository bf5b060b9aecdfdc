#include "features/shared/widgets/lazy_widget_list.h"

#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace orvel {
namespace {

constexpr int kLazyBatch = 40;

} // namespace

LazyWidgetList::LazyWidgetList(int count, Factory factory, QWidget *parent)
    : QScrollArea(parent), _count(count), _factory(std::move(factory))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _column->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _fill(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _fill(); });
    _fill();
}

void LazyWidgetList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    QTimer::singleShot(0, this, [this] { _fill(); });
}

void LazyWidgetList::_fill()
{
    const QScrollBar *bar = verticalScrollBar();
    // One more batch while the end of what exists is within a page of the view.
    if (_built >= _count || (_built > 0 && bar->maximum() - bar->value() > viewport()->height()))
        return;
    const int end = std::min(_count, _built + kLazyBatch);
    while (_built < end)
        _buildNext();
}

void LazyWidgetList::buildThrough(int index)
{
    if (_built > index)
        return;
    while (_built <= std::min(index, _count - 1))
        _buildNext();
    // Placed now, so the entry can take the focus and be scrolled to before the next frame.
    _column->activate();
}

void LazyWidgetList::_buildNext()
{
    const int index = _built++;
    QWidget *entry = _factory(index);
    _column->insertWidget(_column->count() - 1, entry);
    entry->show();
    if (_onBuilt)
        _onBuilt(index);
}

} // namespace orvel
