/*
 * Lets the user pick one target on two levels, an overview of kind cards and the rows of one kind.
 * The open kind and the search text are the whole navigation state: each change to either goes
 * through _rebuild, which filters the full target list afresh and fills one of three stacked
 * pages. Rows carry a string key, and a click looks that key up in a map of the rows now shown. A
 * hit ends the dialog with the target, while a miss means a heading, which folds or unfolds.
 */
#include "features/timer/timer_target_picker.h"

#include "core/utils/enum_table.h"
#include "features/shared/document/text_styles.h"
#include "features/timer/timer_target_rules.h"
#include "features/timer/timer_target_row_delegate.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/kind_icons.h"
#include "ui/widgets/orvel_icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Each axis is judged on its own: a window of 800 by 600 gets the full content width of 700, but a
// height of 600 * 0.68 = 408.
constexpr int kPickerWideContent = 700;
constexpr int kPickerWideWindow = 760;
constexpr int kPickerTallContent = 500;
constexpr int kPickerTallWindow = 720;
constexpr double kPickerShortWindowShare = 0.68;

QString pickerTargetKey(const TimerRecordTarget &target) { return u"timer-target-"_s + target.identity(); }

// The kinds as the keys of the overview's cards name them.
struct GroupName {
    TimerRecordType value;
    QStringView name;
};
// creatorIdea has no entry, so groupName must be called only with the kinds listed here; ideas
// appear as rows inside the creatorTask group.
constexpr GroupName kGroupNames[] = {
    {TimerRecordType::task, u"task"},
    {TimerRecordType::routine, u"routine"},
    {TimerRecordType::category, u"category"},
    {TimerRecordType::creatorTask, u"creatorTask"},
    {TimerRecordType::creatorPlatform, u"creatorPlatform"},
};

QString groupName(TimerRecordType group) { return entryFor(kGroupNames, group).name.toString(); }

// One card of the overview: the kind's icon and label, the note that the selected record is in
// it, the count and a chevron.
QPushButton *groupCard(TimerRecordType group, int count, bool holdsSelected)
{
    auto *card = new QPushButton;
    card->setObjectName(u"timer-target-group-"_s + groupName(group));
    card->setMinimumHeight(56);
    card->setStyleSheet(u"QPushButton { text-align: left; border: 1px solid palette(mid); border-radius: 10px; }"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(12);
    row->addWidget(new OrvelIconLabel(iconOf(group), ThemeInk::text, 22));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new QLabel(label(group)));
    if (holdsSelected) {
        auto *note = new QLabel(u"Seçili kayıt bu grupta"_s);
        note->setObjectName(card->objectName() + u"-selected"_s);
        note->setFont(smallBodyFont(note->font()));
        note->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(note);
    }
    row->addLayout(texts, 1);
    auto *number = new QLabel(QString::number(count));
    number->setObjectName(card->objectName() + u"-count"_s);
    row->addWidget(number);
    // Comes to 8 - 12 = -4: the negative spacer takes back part of the row's spacing, so the count
    // and the chevron stand 8 apart rather than 12.
    row->addSpacing(8 - row->spacing());
    row->addWidget(new OrvelIconLabel(OrvelIcon::forward, ThemeInk::text, 18));
    // The labels let the mouse through so that a press anywhere on the card reaches the button.
    // This has to follow the layout calls that make them its children.
    for (QLabel *part : card->findChildren<QLabel *>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    return card;
}

} // namespace

// Builds the widgets and connections once; what they show is set by _rebuild, which is called at
// the end for the first time.
TimerTargetPickerDialog::TimerTargetPickerDialog(QWidget *root, std::vector<TimerRecordTarget> targets,
                                                 std::optional<TimerRecordTarget> selected,
                                                 DialogPop<TimerRecordTarget> pop)
    : QDialog(root), _targets(std::move(targets)), _selected(std::move(selected)), _pop(std::move(pop)),
      _back(new OrvelIconButton(OrvelIcon::back, u"Gruplara dön"_s)), _title(new QLabel), _search(new QLineEdit),
      _body(new QStackedWidget), _overview(new QWidget), _cards(new QVBoxLayout), _list(new QTreeWidget),
      _empty(new QLabel)
{
    setObjectName(u"timer-target-picker"_s);
    _back->setObjectName(u"timer-target-back"_s);
    _title->setObjectName(u"timer-target-title"_s);
    _title->setFont(mediumTitleFont(_title->font()));
    _search->setObjectName(u"timer-target-search"_s);
    _search->addAction(orvelIcon(OrvelIcon::search, palette().color(QPalette::PlaceholderText)),
                       QLineEdit::LeadingPosition);
    _clear = _search->addAction(orvelIcon(OrvelIcon::close, palette().color(QPalette::PlaceholderText)),
                                QLineEdit::TrailingPosition);
    _clear->setObjectName(u"timer-target-clear"_s);
    _clear->setToolTip(u"Aramayı temizle"_s);
    _list->setObjectName(u"timer-target-list"_s);
    _list->header()->hide();
    // The view does not take ownership of a delegate, so the list is passed as its parent to free
    // it.
    _list->setItemDelegate(new TimerTargetRowDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    // Rows with a subtitle are taller than those without, so the view must ask for the height of
    // each one.
    _list->setUniformRowHeights(false);
    // _choose already toggles a heading on a click; the view's own double-click toggle would work
    // against it.
    _list->setExpandsOnDoubleClick(false);
    _empty->setObjectName(u"timer-target-empty"_s);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);

    _cards->setContentsMargins(0, 0, 0, 0);
    _cards->setSpacing(8);
    auto *overviewColumn = new QVBoxLayout(_overview);
    overviewColumn->setContentsMargins(0, 0, 0, 0);
    overviewColumn->addLayout(_cards);
    overviewColumn->addStretch(1);
    auto *overviewScroll = new QScrollArea;
    overviewScroll->setFrameShape(QFrame::NoFrame);
    overviewScroll->setWidgetResizable(true);
    overviewScroll->setWidget(_overview);
    // The order of these three calls fixes the page numbers used elsewhere: 0 is the overview, 1
    // the list, 2 the empty message.
    _body->addWidget(overviewScroll);
    _body->addWidget(_list);
    _body->addWidget(_empty);

    auto *cancel = new QPushButton(u"Vazgeç"_s);
    cancel->setObjectName(u"timer-target-cancel"_s);
    styleTextDialogAction(*cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(_back);
    titleRow->addWidget(_title, 1);
    auto *content = new QWidget;
    content->setObjectName(u"timer-target-content"_s);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(12);
    contentColumn->addWidget(_search);
    contentColumn->addWidget(_body, 1);
    // Without a root the threshold sizes stand in for the window, which gives the full content of
    // 700 by 500.
    const QSize window = root ? root->size() : QSize(kPickerWideWindow, kPickerTallWindow);
    content->setFixedSize(window.width() >= kPickerWideWindow ? kPickerWideContent : window.width(),
                          window.height() >= kPickerTallWindow ? kPickerTallContent : int(window.height() * kPickerShortWindowShare));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    column->addLayout(titleRow);
    column->addWidget(content);
    column->addLayout(dialogActionRow({cancel}));

    connect(_back, &QToolButton::clicked, this, [this] { _openGroup(std::nullopt); });
    // Clearing the field emits textChanged, so the rebuild follows from the next connection.
    connect(_clear, &QAction::triggered, _search, &QLineEdit::clear);
    connect(_search, &QLineEdit::textChanged, this, [this] { _rebuild(); });
    connect(_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { _choose(item); });
    // Records what the user folds or unfolds, by heading key. The same signals fire when
    // _showGroup sets the state itself, and `_filling` keeps those from being stored as the user's
    // choice.
    const auto remember = [this](QTreeWidgetItem *item) {
        if (!_filling)
            _expansion[item->data(0, KeyRole).toString()] = item->isExpanded();
    };
    connect(_list, &QTreeWidget::itemExpanded, this, remember);
    connect(_list, &QTreeWidget::itemCollapsed, this, remember);
    _rebuild();
    // Focus is set once control is back in the event loop, after the constructor has finished.
    // With `_search` as the context object, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, _search, [search = _search] { search->setFocus(); });
}

// An empty group leads back to the overview. The search text is left as it is, so a search typed
// on one level still applies on the other.
void TimerTargetPickerDialog::_openGroup(std::optional<TimerRecordType> group)
{
    _group = group;
    _rebuild();
}

// Brings the header, the search field and the page in line with `_group` and the search text. It
// must run after each change to either.
void TimerTargetPickerDialog::_rebuild()
{
    // Text made of spaces alone counts as no search, so it shows no clear button.
    _clear->setVisible(!_search->text().trimmed().isEmpty());
    _back->setVisible(_group.has_value());
    _title->setText(_group ? label(*_group) : u"Bağlı öğeyi seç"_s);
    _search->setPlaceholderText(!_group ? u"Görev, rutin, kategori, içerik veya platform ara"_s
                                : *_group == TimerRecordType::creatorTask ? QString()
                                                                          : label(*_group) + u" ara"_s);
    // Filtering starts from all targets each time, so deleting a character brings back rows that a
    // longer search had hidden.
    const std::vector<TimerRecordTarget> filtered = filterTimerTargets(_targets, _search->text());
    if (_group)
        _showGroup(filtered);
    else
        _showOverview(filtered);
}

void TimerTargetPickerDialog::_showOverview(const std::vector<TimerRecordTarget> &filtered)
{
    // takeAt only detaches an item, so the card and its layout item are both deleted by hand; it
    // returns null once the layout is empty. A card's click opens a group and so leads to
    // _showGroup, which means no card is deleted here while it is still emitting its signal.
    while (QLayoutItem *item = _cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Counted from the filtered list, so the numbers on the cards follow the search.
    const std::vector<TimerTargetGroupCount> counts = timerTargetGroupCounts(filtered);
    if (counts.empty())
        return _showEmpty(u"Eşleşen öğe bulunamadı."_s);
    for (const TimerTargetGroupCount &count : counts) {
        // Tested against the selected record itself, not the filtered list: the note stays on the
        // card even when the search hides that record.
        const bool holdsSelected = _selected && matchesTimerTargetGroup(*_selected, count.group);
        QPushButton *card = groupCard(count.group, count.count, holdsSelected);
        connect(card, &QPushButton::clicked, this, [this, group = count.group] { _openGroup(group); });
        _cards->addWidget(card);
    }
    _body->setCurrentIndex(0);
}

// Needs `_group` to be set, which _rebuild checks before the call.
void TimerTargetPickerDialog::_showGroup(const std::vector<TimerRecordTarget> &filtered)
{
    const std::vector<TimerRecordTarget> listed = timerTargetsOfGroup(filtered, *_group);
    if (listed.empty())
        return _showEmpty(label(*_group) + u" bulunamadı."_s);
    // Set only after the early return above, so an empty result cannot leave it on and stop the
    // user's folding from being remembered.
    _filling = true;
    _list->clear();
    // The map describes exactly the rows in the list, so the two are emptied together.
    _byKey.clear();
    if (*_group != TimerRecordType::creatorTask) {
        for (const TimerRecordTarget &target : listed)
            _list->addTopLevelItem(_targetRow(target, target.title, true));
    } else {
        const bool searching = !_search->text().trimmed().isEmpty();
        for (const CreatorContentGroup &group : creatorContentGroups(_targets, listed)) {
            auto *heading = new QTreeWidgetItem;
            // This key is not entered in `_byKey`; that absence is how _choose tells a heading
            // from a target.
            const QString key = u"timer-creator-content-"_s + group.key;
            heading->setData(0, KeyRole, key);
            heading->setText(0, group.title);
            // Counts the to-dos only: an idea with 3 of them shows 3 but has 4 children, the first
            // being the row for the idea itself.
            heading->setData(0, TimerTargetRowDelegate::SubtitleRole, u"%1 madde"_s.arg(group.tasks.size()));
            heading->setIcon(0, orvelIcon(OrvelIcon::lightBulb, palette().color(QPalette::Text)));
            // The heading has to be in the tree before setExpanded below, which has no effect on
            // an item without a view.
            _list->addTopLevelItem(heading);
            bool holdsSelected = false;
            if (group.idea) {
                heading->addChild(_targetRow(*group.idea, u"İçeriğin kendisine süre ekle"_s, false));
                holdsSelected = _selected && _selected->identity() == group.idea->identity();
            }
            for (const TimerRecordTarget &task : group.tasks) {
                heading->addChild(_targetRow(task, task.title, false));
                holdsSelected = holdsSelected || (_selected && _selected->identity() == task.identity());
            }
            // A state the user set earlier wins, even during a search: a heading closed by hand
            // stays closed. Otherwise it opens if it holds the selected record or a search is on.
            const auto remembered = _expansion.find(key);
            heading->setExpanded(remembered != _expansion.end() ? remembered->second : holdsSelected || searching);
        }
    }
    _filling = false;
    _body->setCurrentIndex(1);
}

// Makes one selectable row and registers its target under the row's key. The caller adds the
// returned item to the tree, which then owns it.
QTreeWidgetItem *TimerTargetPickerDialog::_targetRow(const TimerRecordTarget &target, const QString &text,
                                                     bool withContext)
{
    auto *row = new QTreeWidgetItem;
    const QString key = pickerTargetKey(target);
    row->setData(0, KeyRole, key);
    row->setText(0, text);
    row->setIcon(0, orvelIcon(target.type == TimerRecordType::creatorIdea ? OrvelIcon::lightBulb : iconOf(target.type),
                              palette().color(QPalette::Text)));
    // Rows under a heading are made without context, so they have no subtitle.
    if (withContext && !target.contextLabel.isEmpty())
        row->setData(0, TimerTargetRowDelegate::SubtitleRole, target.contextLabel);
    row->setData(0, TimerTargetRowDelegate::SelectedRole, _selected && _selected->identity() == target.identity());
    // Stores a copy, so a click does not depend on the filtered list, which is gone by then.
    // emplace does not overwrite: of two targets with the same identity, the first is kept.
    _byKey.emplace(key, target);
    return row;
}

void TimerTargetPickerDialog::_showEmpty(const QString &text)
{
    _empty->setText(text);
    _body->setCurrentIndex(2);
}

void TimerTargetPickerDialog::_choose(QTreeWidgetItem *item)
{
    const auto found = _byKey.find(item->data(0, KeyRole).toString());
    if (found == _byKey.end()) {
        // Toggling here emits the expanded or collapsed signal with `_filling` off, so the new
        // state is remembered for the next rebuild.
        item->setExpanded(!item->isExpanded());
        return;
    }
    _pop(found->second);
}

void showTimerTargetPicker(QWidget *context, const std::vector<TimerRecordTarget> &targets,
                           const std::optional<TimerRecordTarget> &selected,
                           std::function<void(std::optional<TimerRecordTarget>)> onResult)
{
    // The builder captures copies of the targets and the selection, so the caller's own need not
    // outlive this call.
    showOrvelDialog<TimerRecordTarget>(
        context,
        [targets, selected](QWidget *root, DialogPop<TimerRecordTarget> pop) {
            return new TimerTargetPickerDialog(root, targets, selected, std::move(pop));
        },
        std::move(onResult));
}

} // namespace orvel
