/*
 * Turns an idea's flat list of blocks into cards, one per top-level to-do, and builds the widgets
 * that show them. setInputs keeps copies of the tasks, the running task's id and the recorded
 * seconds, and rebuilds only when something shown differs; a resize rebuilds only when it crosses
 * a width threshold. A rebuild groups the blocks by parent, spreads the groups over the lanes and
 * makes a row for each to-do. Clicks leave through the callbacks with the row's own copy of the
 * task, and the stored tasks change only through setInputs.
 */
#include "features/creator/checklist/creator_checklist_cards.h"

#include "features/shared/texts/budget_date_text.h"
#include "features/shared/texts/creator_task_seconds_text.h"
#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/document/text_styles.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/stable_lanes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Both thresholds are compared with the widget's own width and are inclusive: 899 px gives one
// lane and 900 px two, 599 px gives roomy rows and 600 px dense ones.
constexpr int kTwoLaneWidth = 900;
constexpr int kDenseWidth = 600;
constexpr int kLaneSpacing = 12;
constexpr int kDepthIndent = 22;

// Sizes in pixels, except titleLines, the most lines a title may take. The control side is also
// the title's minimum height, and metadataIndent is 6 px more than it in both variants, so the
// lines below start near the title and not under the check box.
struct ChecklistRowMetrics {
    int control;
    int titleLines;
    int metadataIndent;
};

ChecklistRowMetrics checklistRowMetrics(bool dense) { return dense ? ChecklistRowMetrics{32, 2, 38} : ChecklistRowMetrics{44, 4, 50}; }

// The suffix of the object names of a card and its rows: the id, or the sort order for a task that
// has none.
QString checklistRowKey(const CreatorIdeaTask &task)
{
    return task.id() ? QString::number(*task.id()) : QString::number(task.sortOrder());
}

// The rounded box of one row, tinted while the timer runs on its item.
class ChecklistRowFrame : public QWidget {
public:
    ChecklistRowFrame(bool running, QWidget *parent = nullptr) : QWidget(parent), _running(running) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const OrvelTheme &theme = OrvelTheme::of(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme.colors().outline, 1));
        painter.setBrush(_running ? mixColors(theme.colors().surface, OrvelTheme::primary(), 0.18) : theme.colors().surface);
        // A 1 px pen is centred on its path; the half-pixel inset keeps the whole stroke inside
        // the widget, where it would otherwise be cut at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    bool _running;
};

// The title of a row: wrapped up to its line count, the rest cut with an ellipsis.
class ChecklistTitle : public QLabel {
public:
    ChecklistTitle(const QString &text, int lines, bool done, QWidget *parent = nullptr) : QLabel(parent), _full(text), _lines(lines)
    {
        QFont font = this->font();
        font.setStrikeOut(done);
        setFont(font);
        if (done)
            setForegroundRole(QPalette::PlaceholderText);
        setWordWrap(true);
        setToolTip(text);
        // With the width ignored, a long title does not widen its row; it takes the space the
        // buttons leave, and _fit cuts the text to that.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        _fit(event->size().width());
    }

private:
    // Starts from the full text each time, so a title that was cut gets its words back when the
    // row grows wider.
    void _fit(int width)
    {
        const QFontMetrics metrics(font());
        QString shown = _full;
        const int limit = metrics.lineSpacing() * _lines;
        // Each pass takes two characters off and adds the ellipsis, so the text gets one shorter:
        // "abcdef" becomes "abcd…", then "abc…". It stops at one character, which ends the loop
        // even where a single line is higher than the limit.
        while (shown.size() > 1 && metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, shown).height() > limit)
            shown = shown.left(shown.size() - 2) + u"…"_s;
        if (shown != text())
            setText(shown);
    }

    QString _full;
    int _lines;
};

// Decides whether setInputs may keep the old rows. A task field that a row shows, or that grouping
// or order depends on, has to be compared here, or a change to it alone would leave the cards as
// they were.
bool sameChecklistRow(const CreatorIdeaTask &a, const CreatorIdeaTask &b)
{
    return a.id() == b.id() && a.syncId() == b.syncId() && a.parentId() == b.parentId() && a.title() == b.title()
           && a.isCompleted() == b.isCompleted() && a.sortOrder() == b.sortOrder() && a.blockType() == b.blockType()
           && a.priority() == b.priority() && a.plannedDate() == b.plannedDate();
}

} // namespace

// Sorts the top-level blocks and each parent's children, then walks them depth first. A to-do
// without a group opens a card, and one inside a group becomes an entry; other blocks only pass
// group and depth on. With to-do A over a paragraph over to-do B, B is an entry of A at depth 1,
// and a to-do under B has depth 2.
std::vector<CreatorChecklistGroup> projectCreatorChecklistGroups(const std::vector<CreatorIdeaTask> &tasks)
{
    std::map<qint64, std::size_t> byId;
    for (std::size_t index = 0; index < tasks.size(); ++index)
        if (tasks[index].id())
            byId.insert_or_assign(*tasks[index].id(), index);
    // Equal blocks keep their input order through the index; std::sort alone does not promise
    // that.
    const auto before = [&tasks](std::size_t a, std::size_t b) {
        const int order = compareCreatorIdeaTaskOrder(tasks[a], tasks[b]);
        return order != 0 ? order < 0 : a < b;
    };
    std::vector<std::size_t> topLevel;
    std::map<qint64, std::vector<std::size_t>> children;
    for (std::size_t index = 0; index < tasks.size(); ++index) {
        const std::optional<qint64> &parent = tasks[index].parentId();
        // A block that names itself as its parent lands in its own child list, so only the pass
        // for cycles below reaches it.
        if (parent && byId.contains(*parent))
            children[*parent].push_back(index);
        else
            topLevel.push_back(index);
    }
    std::sort(topLevel.begin(), topLevel.end(), before);
    for (auto &[parent, list] : children)
        std::sort(list.begin(), list.end(), before);

    std::vector<CreatorChecklistGroup> groups;
    std::vector<bool> visited(tasks.size(), false);
    // The group is passed by value, so a card opened here holds for the descendants but not for
    // the siblings. It is an index because push_back may move the groups in memory and leave a
    // pointer dangling.
    std::function<void(std::size_t, std::optional<std::size_t>, int)> visit = [&](std::size_t index,
                                                                                  std::optional<std::size_t> group, int depth) {
        // Ends the recursion on a cycle and keeps a block from appearing twice.
        if (visited[index])
            return;
        visited[index] = true;
        const CreatorIdeaTask &task = tasks[index];
        int childDepth = depth;
        if (task.blockType() == CreatorIdeaBlockType::todo) {
            if (group) {
                groups[*group].entries.push_back({task, depth});
            } else {
                groups.push_back({task, {}});
                group = groups.size() - 1;
            }
            childDepth = depth + 1;
        }
        // Children are found by their parent's id, so a block without one has none.
        if (!task.id())
            return;
        if (const auto found = children.find(*task.id()); found != children.end())
            for (const std::size_t child : found->second)
                visit(child, group, childDepth);
    };
    for (const std::size_t index : topLevel)
        visit(index, std::nullopt, 0);
    if (std::find(visited.begin(), visited.end(), false) != visited.end()) {
        // Parents that point at each other reach no top-level block: they follow in block order.
        std::vector<std::size_t> all(tasks.size());
        for (std::size_t index = 0; index < all.size(); ++index)
            all[index] = index;
        std::sort(all.begin(), all.end(), before);
        // If to-dos 1 and 2 name each other as parent and 1 sorts first, 1 opens a card, 2 becomes
        // its entry at depth 1, and the step back to 1 stops at the visited check.
        for (const std::size_t index : all)
            visit(index, std::nullopt, 0);
    }
    return groups;
}

CreatorTaskActionMenu::CreatorTaskActionMenu(std::function<void(CreatorChecklistCardAction)> onSelected, bool compact,
                                             QWidget *parent)
    : QToolButton(parent)
{
    setToolTip(u"Görev eylemleri"_s);
    setAutoRaise(true);
    // The menu opens on the press itself, so the button needs no click handler of its own.
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(u"QToolButton { padding: 0px; } QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    setIcon(orvelIcon(OrvelIcon::more, palette().color(QPalette::ButtonText)));
    setIconSize(QSize(compact ? 18 : 22, compact ? 18 : 22));
    if (compact)
        setFixedSize(32, 32);
    else
        setMinimumSize(44, 44);
    // setMenu does not take ownership; the parent given here is what deletes the menu with the
    // button.
    auto *menu = new QMenu(this);
    menu->setObjectName(u"creator-task-action-menu"_s);
    const std::pair<QString, CreatorChecklistCardAction> entries[] = {
        {u"Düzenle"_s, CreatorChecklistCardAction::edit},
        {u"Alt görev ekle"_s, CreatorChecklistCardAction::addSubtask},
        {u"Yukarı taşı"_s, CreatorChecklistCardAction::moveUp},
        {u"Aşağı taşı"_s, CreatorChecklistCardAction::moveDown},
        {u"Sil"_s, CreatorChecklistCardAction::deleteTask},
    };
    // Each action keeps its own copy of onSelected, which outlives the constructor's argument.
    for (const auto &[label, action] : entries)
        connect(menu->addAction(label), &QAction::triggered, this, [onSelected, action] { onSelected(action); });
    setMenu(menu);
}

// Builds no rows yet: _content stays null until the first setInputs or resize. Every callback must
// be set, since the rows call them without a check.
CreatorChecklistCards::CreatorChecklistCards(Callbacks callbacks, QWidget *parent)
    : QWidget(parent), _callbacks(std::move(callbacks))
{
    setObjectName(u"creator-checklist-cards"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// The test for _content makes the first call build even when its inputs equal the empty initial
// members. Tasks are compared position by position, so the same tasks in another order count as a
// change.
void CreatorChecklistCards::setInputs(std::vector<CreatorIdeaTask> tasks, std::optional<qint64> runningTaskId,
                                      std::map<qint64, qint64> taskSeconds)
{
    // The page hands the same inputs on with every change it hears; the rows stay as they are
    // (with an open task menu) until something they show has changed.
    if (_content && runningTaskId == _runningTaskId && taskSeconds == _taskSeconds
        && std::ranges::equal(tasks, _tasks, sameChecklistRow))
        return;
    _tasks = std::move(tasks);
    _runningTaskId = runningTaskId;
    _taskSeconds = std::move(taskSeconds);
    _rebuild();
}

void CreatorChecklistCards::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    // From 850 to 950 px the lane count changes and the rows are rebuilt; from 950 to 1200 px the
    // layout only stretches them. The initial lane count of 0 matches neither case, so a first
    // resize builds.
    if ((width >= kTwoLaneWidth ? 2 : 1) != _laneCount || (width >= kDenseWidth) != _dense)
        _rebuild();
}

void CreatorChecklistCards::_rebuild()
{
    const int width = this->width();
    _dense = width >= kDenseWidth;
    _laneCount = width >= kTwoLaneWidth ? 2 : 1;
    if (_content) {
        // Later: the press that led here may still be running in one of the old rows.
        _content->hide();
        // Hidden, the old rows take no room in the layout beside the new ones until the event loop
        // deletes them.
        _content->deleteLater();
    }
    _content = new QWidget(this);
    layout()->addWidget(_content);
    const std::vector<CreatorChecklistGroup> groups = projectCreatorChecklistGroups(_tasks);
    // Also the case for an idea that has blocks but no to-do among them, such as paragraphs only.
    if (groups.empty()) {
        auto *column = new QVBoxLayout(_content);
        column->setContentsMargins(0, 0, 0, 0);
        auto *empty = new DashboardCard(_content);
        empty->setObjectName(u"creator-checklist-empty"_s);
        auto *inner = new QVBoxLayout(empty);
        inner->setContentsMargins(24, 24, 24, 24);
        auto *icon = new OrvelIconLabel(OrvelIcon::splitView, ThemeInk::mutedText, 32, empty);
        inner->addWidget(icon, 0, Qt::AlignHCenter);
        for (const QString &text : {u"Kart olarak gösterilecek madde bulunmuyor."_s,
                                    u"Liste görünümünde “- [ ]” yazarak madde ekleyebilirsiniz."_s}) {
            auto *label = new QLabel(text, empty);
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            inner->addWidget(label);
        }
        column->addWidget(empty);
        return;
    }
    // The number given for a card is its row count: a root with three entries counts 4.
    const std::vector<std::vector<CreatorChecklistGroup>> lanes = assignStableLanes<CreatorChecklistGroup>(
        groups, _laneCount,
        [](const CreatorChecklistGroup &group) -> std::optional<double> { return double(group.entries.size() + 1); });
    auto *row = new QHBoxLayout(_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kLaneSpacing);
    // Runs over the lane count and not over the lanes returned, so a lane without cards still gets
    // its place.
    for (std::size_t index = 0; index < std::size_t(_laneCount); ++index) {
        auto *lane = new QVBoxLayout;
        lane->setSpacing(kLaneSpacing);
        if (index < lanes.size())
            for (const CreatorChecklistGroup &group : lanes[index])
                lane->addWidget(_card(group));
        // Takes up the spare height, so the cards of the shorter lane stay at the top at their own
        // height.
        lane->addStretch(1);
        row->addLayout(lane, 1);
    }
}

// Root and entries go into one flat column in the order of the walk; only the indent of a row
// shows its nesting.
QWidget *CreatorChecklistCards::_card(const CreatorChecklistGroup &group)
{
    auto *card = new DashboardCard(_content);
    card->setObjectName(u"creator-checklist-card-"_s + checklistRowKey(group.root));
    auto *column = new QVBoxLayout(card);
    // The bottom margin is 6 because each row adds 4 below itself, which makes 10 as on the other
    // sides.
    column->setContentsMargins(10, 10, 10, 6);
    column->setSpacing(0);
    column->addWidget(_row(group.root, 0));
    for (const CreatorChecklistGroup::Entry &entry : group.entries)
        column->addWidget(_row(entry.task, entry.depth));
    return card;
}

QWidget *CreatorChecklistCards::_row(const CreatorIdeaTask &task, int depth)
{
    const ChecklistRowMetrics metrics = checklistRowMetrics(_dense);
    // The id is tested first because two empty optionals are equal: without it, a task that has no
    // id would look running whenever no timer runs.
    const bool running = task.id() && task.id() == _runningTaskId;
    const QString key = checklistRowKey(task);
    // Has no parent until _card adds it to its column, which then owns it.
    auto *outer = new QWidget;
    outer->setObjectName(u"creator-checklist-row-"_s + key);
    auto *place = new QVBoxLayout(outer);
    // A row at depth 2 starts 44 px in.
    place->setContentsMargins(depth * kDepthIndent, 0, 0, 4);
    auto *frame = new ChecklistRowFrame(running, outer);
    place->addWidget(frame);
    auto *lines = new QVBoxLayout(frame);
    lines->setContentsMargins(4, 2, 4, 6);
    lines->setSpacing(0);

    auto *first = new QHBoxLayout;
    first->setSpacing(2);
    auto *check = new QCheckBox(frame);
    check->setObjectName(u"creator-card-check-"_s + key);
    check->setChecked(task.isCompleted());
    check->setFixedSize(metrics.control, metrics.control);
    // The task is captured by value, so the row does not depend on _tasks, which setInputs
    // replaces. The signal is clicked, which setChecked does not send, so setting the state above
    // reports nothing.
    connect(check, &QCheckBox::clicked, this, [this, task] { _callbacks.toggleCompleted(task); });
    first->addWidget(check, 0, Qt::AlignTop);
    auto *title = new ChecklistTitle(task.title(), metrics.titleLines, task.isCompleted(), frame);
    title->setObjectName(u"creator-card-title-"_s + key);
    // As high as the check box, so that a one-line title is centred beside it.
    title->setMinimumHeight(metrics.control);
    first->addWidget(title, 1);
    auto *timer = new OrvelIconButton(running ? OrvelIcon::stop : OrvelIcon::play,
                                      running ? u"Kronometreyi durdur"_s : u"Kronometreyi başlat"_s, frame, metrics.control);
    timer->setObjectName(u"creator-card-timer-"_s + key);
    timer->setIconSize(QSize(19, 19));
    timer->setFixedSize(metrics.control, metrics.control);
    if (running) {
        // The button draws its icon in the palette's button text colour.
        QPalette colors = timer->palette();
        colors.setColor(QPalette::ButtonText, OrvelTheme::primary());
        timer->setPalette(colors);
    }
    connect(timer, &QToolButton::clicked, this, [this, task] { _callbacks.toggleTimer(task); });
    first->addWidget(timer, 0, Qt::AlignTop);
    auto *menu = new CreatorTaskActionMenu(
        [this, task](CreatorChecklistCardAction action) { _callbacks.action(task, action); }, _dense, frame);
    menu->setObjectName(u"creator-card-actions-"_s + key);
    first->addWidget(menu, 0, Qt::AlignTop);
    lines->addLayout(first);

    // A task without an id or without recorded time shows a total of 0; the total does not count
    // up here while the timer runs.
    const qint64 seconds = task.id() && _taskSeconds.contains(*task.id()) ? _taskSeconds.at(*task.id()) : 0;
    // The priority is always present, so the second line is never empty; a running task of
    // priority 2 without a date reads "Öncelik 2 · Kronometre çalışıyor".
    QStringList facts{u"Öncelik "_s + QString::number(task.priority())};
    if (task.plannedDate())
        facts << formatBudgetDate(*task.plannedDate());
    if (running)
        facts << u"Kronometre çalışıyor"_s;
    auto *metadata = new QWidget(frame);
    metadata->setObjectName(u"creator-card-metadata-"_s + key);
    metadata->setToolTip(running ? u"Kayıtlı toplam yalnızca kaydedilmiş oturumları içerir. Çalışan oturumun süresi kaydedilince toplama eklenecek."_s
                                 : u"Kayıtlı toplam, kaydedilmiş oturumlardaki süreyi gösterir."_s);
    auto *metadataLines = new QVBoxLayout(metadata);
    metadataLines->setContentsMargins(metrics.metadataIndent, 0, 0, 0);
    metadataLines->setSpacing(0);
    for (const QString &text : {u"Kayıtlı toplam "_s + formatCreatorTaskSeconds(int(seconds)), facts.join(u" · "_s)}) {
        auto *line = new ElidedLabel(text, metadata);
        line->setFont(smallBodyFont(line->font()));
        line->setForegroundRole(QPalette::PlaceholderText);
        metadataLines->addWidget(line);
    }
    lines->addWidget(metadata);
    return outer;
}

} // namespace orvel
