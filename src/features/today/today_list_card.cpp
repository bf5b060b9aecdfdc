/*
 * Lays out one card that lists items and swaps its rows on request. The constructor creates the
 * header, bar, empty text, row box and toggle once, then fills them through the same setContent
 * that later callers use. setContent stores the count, the loading state and the two callbacks,
 * while a press on the toggle flips only the expanded state; both end in _showRows, which works
 * from what is stored. Since a press runs the callbacks again, whatever they capture has to stay
 * valid until the next setContent.
 */
#include "features/today/today_list_card.h"

#include "features/shared/document/text_styles.h"
#include "features/today/today_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTodayListInset = 16;
constexpr int kTodayListIconSize = 20;

} // namespace

TodayListCard::TodayListCard(const QString &key, OrvelIcon icon, const QString &title, const QString &emptyText,
                             QWidget *parent)
    : DashboardCard(parent)
{
    setObjectName(key);
    QLabel *heading = sectionHeading(title, u"today-list-title"_s);
    heading->setWordWrap(true);
    _countLabel = new QLabel(u"0"_s);
    _countLabel->setObjectName(u"today-list-count"_s);
    _countLabel->setFont(smallTitleFont(_countLabel->font()));
    _countLabel->setForegroundRole(QPalette::PlaceholderText);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new TodayIconLabel(icon, TodayTone::accent, kTodayListIconSize), 0, Qt::AlignVCenter);
    header->addWidget(heading, 1);
    header->addWidget(_countLabel, 0, Qt::AlignVCenter);

    _loadingBar = new QProgressBar;
    _loadingBar->setObjectName(u"today-list-loading"_s);
    _loadingBar->setRange(0, 0);
    _loadingBar->setTextVisible(false);
    _loadingBar->setFixedHeight(4);
    _empty = new QLabel(emptyText);
    _empty->setObjectName(u"today-list-empty"_s);
    _empty->setWordWrap(true);
    _empty->setForegroundRole(QPalette::PlaceholderText);
    _rowsBox = new QWidget;
    _rowsLayout = new QVBoxLayout(_rowsBox);
    _rowsLayout->setContentsMargins(0, 0, 0, 0);
    _rowsLayout->setSpacing(2);
    _toggle = new QPushButton;
    _toggle->setObjectName(u"today-list-toggle"_s);
    _toggle->setFlat(true);
    _toggle->setCursor(Qt::PointingHandCursor);
    connect(_toggle, &QPushButton::clicked, this, [this] { _toggleExpanded(); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kTodayListInset, 14, kTodayListInset, 12);
    column->setSpacing(10);
    column->addLayout(header);
    column->addWidget(_loadingBar);
    column->addWidget(_empty);
    column->addWidget(_rowsBox);
    column->addWidget(_toggle, 0, Qt::AlignLeft);
    // Starts in the empty state. The empty callbacks are fine here, because with a count of 0
    // _showRows calls neither of them.
    setContent(0, false, {}, {});
}

void TodayListCard::setContent(int count, bool loading, RowBuilder builder, RowLook look)
{
    // With negative counts raised to 0, the tests for > 0 and == 0 in _showRows cover every case.
    _count = std::max(0, count);
    _loading = loading;
    _builder = std::move(builder);
    _look = std::move(look);
    _countLabel->setText(QString::number(_count));
    _showRows();
}

void TodayListCard::_toggleExpanded()
{
    _expanded = !_expanded;
    _showRows();
}

void TodayListCard::_showRows()
{
    // A multimap, because several items may have the same look and each of their rows must stay
    // available for reuse.
    std::multimap<QString, QWidget *> earlier;
    for (std::size_t index = 0; index < _rows.size(); ++index) {
        _rowsLayout->removeWidget(_rows[index]);
        earlier.emplace(_rowLooks[index], _rows[index]);
    }
    _rows.clear();
    _rowLooks.clear();
    const bool listing = !_loading && _count > 0;
    _loadingBar->setVisible(_loading);
    _empty->setVisible(!_loading && _count == 0);
    _rowsBox->setVisible(listing);
    const bool paged = listing && _count > collapsedRows;
    _toggle->setVisible(paged);
    // With 15 items the collapsed card shows 12 and the toggle, expanded it shows 15; with exactly
    // 12 it shows all of them and no toggle.
    const int shown = !listing ? 0 : _expanded || _count <= collapsedRows ? _count : collapsedRows;
    for (int index = 0; index < shown; ++index) {
        QString look = _look(index);
        QWidget *row = nullptr;
        // Erasing the match gives each kept row to one item only: two earlier rows with equal
        // looks serve two items, and a third such item gets a new row.
        if (const auto kept = earlier.find(look); kept != earlier.end()) {
            row = kept->second;
            earlier.erase(kept);
        } else {
            row = _builder(index);
        }
        _rowsLayout->addWidget(row);
        _rows.push_back(row);
        _rowLooks.push_back(std::move(look));
    }
    // Whatever found no item goes. While loading that is every earlier row, so the rows after it
    // are built anew.
    for (const auto &[look, row] : earlier) {
        row->hide();
        row->deleteLater(); // a row may be the sender of the press that led here
    }
    if (paged) {
        _toggle->setText(_expanded ? u"Daha az göster"_s : u"Tümünü göster ("_s + QString::number(_count) + u")"_s);
        _toggle->setIcon(orvelIcon(_expanded ? OrvelIcon::expandLess : OrvelIcon::expandMore,
                                   palette().color(QPalette::ButtonText)));
    }
}

} // namespace orvel
