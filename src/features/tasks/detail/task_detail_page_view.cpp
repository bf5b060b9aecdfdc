/*
 * Builds the widgets of the task page once and then fills them from the content it is given. The
 * body is a stack of three states, loading, message and task, and the show methods choose among
 * them while the app bar stays above. Input is not handled here: the signals call the functions in
 * `_actions`, and the owner answers with another showTask. Because showTask sets the controls
 * itself, the connections and signal blockers are chosen so that filling them does not look like
 * user input.
 */
#include "features/tasks/detail/task_detail_page_view.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/planner/overtime_warning.h"
#include "features/shared/document/text_styles.h"
#include "features/tasks/detail/task_detail_overtime.h"
#include "features/tasks/detail/task_detail_row_list.h"
#include "features/tasks/detail/task_detail_time_card.h"
#include "features/shared/texts/task_texts.h"
#include "features/shared/widgets/busy_circle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTaskDetailTitlePixelSize = 22;
constexpr int kTaskDetailAppBarPixelSize = 18;
constexpr int kTaskDetailMargin = 24;
constexpr int kTaskDetailFieldIcon = 20;
// Indices into `_body`. The constructor inserts the three widgets in this order, so a new state
// needs both a constant and an insertion at the matching place.
constexpr int kTaskDetailBodyLoading = 0;
constexpr int kTaskDetailBodyMessage = 1;
constexpr int kTaskDetailBodyContent = 2;

// The colour is taken from the palette once, when the label is made.
QLabel *taskDetailIcon(OrvelIcon icon, const QPalette &palette)
{
    auto *label = new OrvelIconLabel(icon, palette.color(QPalette::PlaceholderText), kTaskDetailFieldIcon);
    label->setFixedSize(kTaskDetailFieldIcon, kTaskDetailFieldIcon);
    return label;
}

} // namespace

// `_actions` is filled first, since the time card and the subtask list are handed their callbacks
// from it during construction. Widgets made here without a parent get one when a layout, the stack
// or the scroll area takes them. The build methods also set the member pointers that the show
// methods use, so those may be called only after construction.
TaskDetailPageView::TaskDetailPageView(QWidget &page, const ProviderContainer &container, TaskDetailPageActions actions)
    : _page(page), _actions(std::move(actions))
{
    _body = new QStackedWidget;
    _body->setObjectName(u"task-detail-body"_s);

    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *circle = new BusyCircle(32, 3);
    circle->setObjectName(u"task-detail-loading"_s);
    loadingLayout->addWidget(circle, 0, Qt::AlignCenter);
    _message = new QLabel;
    _message->setObjectName(u"task-detail-message"_s);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);

    _overtime = new TaskDetailOvertimeWarning(container);
    _timeCard = new TaskDetailTimeCard(container, _actions.deleteTimeEntry, _actions.loadMoreEntries);

    auto *content = new QWidget;
    content->setObjectName(u"task-detail-content"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kTaskDetailMargin, 20, kTaskDetailMargin, kTaskDetailMargin);
    column->setSpacing(16);
    column->addWidget(_buildHeader());
    column->addWidget(_overtime);
    column->addWidget(_buildCategory());
    column->addWidget(_buildSubtasks());
    column->addWidget(sectionHeading(u"Harcanan süre"_s, u"task-detail-time-heading"_s));
    column->addWidget(_timeCard);
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"task-detail-scroll"_s);
    // The content follows the width of the viewport, and with the horizontal bar off, long titles
    // wrap instead of widening the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);

    _body->insertWidget(kTaskDetailBodyLoading, loading);
    _body->insertWidget(kTaskDetailBodyMessage, _message);
    _body->insertWidget(kTaskDetailBodyContent, scroll);

    // Installed on the page itself, so the page must not have a layout of its own.
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildAppBar());
    layout->addWidget(_body, 1);
    showLoading();
}

// These buttons stay in place in all three body states, so they can be pressed before a task is
// loaded; the owner's callbacks have to cope with that. Only the menu button is switched off
// meanwhile, through setMenuEnabled.
QWidget *TaskDetailPageView::_buildAppBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(u"task-detail-app-bar"_s);
    auto *title = new QLabel(u"Görev ayrıntıları"_s);
    title->setObjectName(u"task-detail-app-bar-title"_s);
    QFont large = title->font();
    large.setPixelSize(kTaskDetailAppBarPixelSize);
    large.setWeight(QFont::Medium);
    title->setFont(large);
    auto *copy = new OrvelIconButton(OrvelIcon::copy, u"Metni kopyala"_s);
    copy->setObjectName(u"task-detail-copy"_s);
    auto *edit = new OrvelIconButton(OrvelIcon::edit, u"Görevi düzenle"_s);
    edit->setObjectName(u"task-detail-edit"_s);
    _menu = new OrvelIconButton(OrvelIcon::more, u"Görev işlemleri"_s);
    _menu->setObjectName(u"task-detail-menu"_s);
    QObject::connect(copy, &QToolButton::clicked, &_page, [this] { _actions.copyCurrent(); });
    QObject::connect(edit, &QToolButton::clicked, &_page, [this] { _actions.editCurrent(); });
    QObject::connect(_menu, &QToolButton::clicked, &_page,
                     [this] { _actions.menuCurrent(_menu->mapToGlobal(QPoint(0, _menu->height()))); });
    auto *row = new QHBoxLayout;
    row->setContentsMargins(kTaskDetailMargin, 10, 12, 10);
    row->setSpacing(4);
    row->addWidget(title, 1);
    row->addWidget(copy);
    row->addWidget(edit);
    row->addWidget(_menu);
    auto *line = new QFrame;
    line->setFixedHeight(1);
    // A plain frame filled with a palette role draws the line, so its colour follows the palette.
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::Mid);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);
    column->addWidget(line);
    return bar;
}

// The position in customContextMenuRequested is relative to the header, while the menu needs a
// screen position, hence the mapping.
QWidget *TaskDetailPageView::_buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(u"task-detail-header"_s);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header, &QWidget::customContextMenuRequested, &_page,
                     [this, header](QPoint at) { _actions.headerMenu(header->mapToGlobal(at)); });
    _checkbox = new QCheckBox;
    _checkbox->setObjectName(u"task-detail-checkbox"_s);
    _checkbox->setAccessibleName(u"Tamamlandı"_s);
    // As large as the title's first line, and level with it.
    _checkbox->setStyleSheet(u"QCheckBox { margin-top: 6px; } QCheckBox::indicator { width: 20px; height: 20px; }"_s);
    // clicked comes from the user only. With toggled, the setChecked in showTask would toggle the
    // task whenever its status changed from elsewhere.
    QObject::connect(_checkbox, &QCheckBox::clicked, &_page, [this] { _actions.toggle(); });
    _title = new QLabel;
    _title->setObjectName(u"task-detail-title"_s);
    // A title containing markup characters is shown as typed and not read as rich text.
    _title->setTextFormat(Qt::PlainText);
    _title->setWordWrap(true);
    _title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A right click on the title opens the task's menu like the rest of the header.
    _title->setContextMenuPolicy(Qt::NoContextMenu);
    QFont large = _title->font();
    large.setPixelSize(kTaskDetailTitlePixelSize);
    _title->setFont(large);
    _due = new QLabel;
    _due->setObjectName(u"task-detail-due"_s);
    _due->setFont(smallBodyFont(_due->font()));
    _due->setForegroundRole(QPalette::PlaceholderText);
    _priority = new OrvelIconButton(OrvelIcon::flag, u"Önceliklendir"_s);
    _priority->setObjectName(u"task-detail-priority"_s);
    QObject::connect(_priority, &QToolButton::clicked, &_page, [this] { _actions.togglePrioritized(); });
    auto *edit = new OrvelIconButton(OrvelIcon::edit, u"Görevi düzenle"_s);
    edit->setObjectName(u"task-detail-header-edit"_s);
    QObject::connect(edit, &QToolButton::clicked, &_page, [this] { _actions.edit(); });
    _timer = new QPushButton;
    _timer->setObjectName(u"task-detail-timer"_s);
    QObject::connect(_timer, &QPushButton::clicked, &_page, [this] { _actions.toggleTimer(); });

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(_title);
    texts->addWidget(_due);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(_checkbox, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(_priority, 0, Qt::AlignTop);
    row->addWidget(edit, 0, Qt::AlignTop);
    row->addWidget(_timer, 0, Qt::AlignTop);
    return header;
}

// Builds both forms of the category field, a combo box and a read-only line, in the same place;
// _showCategory leaves one of them visible.
QWidget *TaskDetailPageView::_buildCategory()
{
    auto *section = new QWidget;
    section->setObjectName(u"task-detail-category-section"_s);
    _categoryCaption = new QLabel;
    _categoryCaption->setFont(smallBodyFont(_categoryCaption->font()));
    _categoryCaption->setForegroundRole(QPalette::PlaceholderText);
    _category = new QComboBox;
    _category->setObjectName(u"task-detail-category"_s);
    _category->setAccessibleName(u"Kategori"_s);
    // activated is emitted for a choice by the user and not when the box is filled or its index
    // set. The entry without a category carries an invalid QVariant, which becomes nullopt here.
    QObject::connect(_category, &QComboBox::activated, &_page, [this](int index) {
        const QVariant id = _category->itemData(index);
        _actions.setCategory(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    _parentCategory = new QLineEdit;
    _parentCategory->setObjectName(u"task-detail-parent-category"_s);
    _parentCategory->setAccessibleName(u"Ana görev kategorisi"_s);
    _parentCategory->setReadOnly(true);
    auto *field = new QVBoxLayout;
    field->setSpacing(4);
    field->addWidget(_categoryCaption);
    field->addWidget(_category);
    field->addWidget(_parentCategory);
    auto *row = new QHBoxLayout(section);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(taskDetailIcon(OrvelIcon::folder, _page.palette()), 0, Qt::AlignBottom);
    row->addLayout(field, 1);
    return section;
}

// Holds the sort button, the input with its add button, and the list of subtasks. The list and the
// label for an empty list are both in the layout, and showTask shows one of them.
QWidget *TaskDetailPageView::_buildSubtasks()
{
    auto *section = new QWidget;
    section->setObjectName(u"task-detail-subtask-section"_s);
    _sortByDate = new QPushButton(u"Tarihe göre sırala"_s);
    _sortByDate->setObjectName(u"task-detail-sort-by-date"_s);
    _sortByDate->setToolTip(u"Bu görevdeki alt görevleri son tarihe göre sırala"_s);
    _sortByDate->setCheckable(true);
    const ThemeColors &colors = OrvelTheme::of(_page.palette()).colors();
    QColor chosen = OrvelTheme::primary();
    chosen.setAlphaF(0.22f);
    // HexArgb writes the alpha into the colour name; the default name format would drop it and
    // give a solid background.
    _sortByDate->setStyleSheet(u"QPushButton { border: 1px solid %1; border-radius: 8px; padding: 5px 12px; "
                               "background: transparent; } QPushButton:checked { background: %2; border-color: %3; }"_s
                                   .arg(colors.outline.name(), chosen.name(QColor::HexArgb), OrvelTheme::primary().name()));
    // toggled is also emitted by setChecked, which is why showTask blocks the button's signals
    // while it sets the state.
    QObject::connect(_sortByDate, &QPushButton::toggled, &_page, [this](bool on) { _actions.sortByDate(on); });
    auto *heading = new QHBoxLayout;
    heading->addWidget(sectionHeading(u"Alt görevler"_s, u"task-detail-subtask-heading"_s), 1);
    heading->addWidget(_sortByDate);

    _subtaskInput = new QLineEdit;
    _subtaskInput->setObjectName(u"subtask-input"_s);
    _subtaskInput->setPlaceholderText(u"Alt görev yazın ve Enter'a basın"_s);
    _subtaskInput->addAction(orvelIcon(OrvelIcon::indentArrow, _page.palette().color(QPalette::PlaceholderText)),
                             QLineEdit::LeadingPosition);
    QObject::connect(_subtaskInput, &QLineEdit::returnPressed, &_page, [this] { _actions.addSubtask(); });
    _addSubtask = new OrvelIconButton(OrvelIcon::add, u"Alt görev ekle"_s);
    _addSubtask->setObjectName(u"task-detail-add-subtask"_s);
    QObject::connect(_addSubtask, &QToolButton::clicked, &_page, [this] { _actions.addSubtask(); });
    // Shares the row with the add button and takes its place while a subtask is being added.
    _addingSubtask = new BusyCircle(18);
    _addingSubtask->setObjectName(u"task-detail-adding-subtask"_s);
    _addingSubtask->hide();
    auto *input = new QHBoxLayout;
    input->setSpacing(6);
    input->addWidget(_subtaskInput, 1);
    input->addWidget(_addSubtask);
    input->addWidget(_addingSubtask);

    // The model belongs to the section and lives as long as it; showTask later changes only the
    // model's contents, not the list.
    _subtaskModel = new TaskDetailSubtaskModel(section);
    _subtaskList = createTaskDetailSubtaskList(_subtaskModel, _actions.subtasks);
    _noSubtasks = new QLabel(u"Henüz alt görev yok"_s);
    _noSubtasks->setObjectName(u"task-detail-no-subtasks"_s);
    _noSubtasks->setForegroundRole(QPalette::PlaceholderText);

    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addLayout(heading);
    column->addLayout(input);
    column->addWidget(_subtaskList);
    column->addWidget(_noSubtasks);
    return section;
}

void TaskDetailPageView::setMenuEnabled(bool enabled) { _menu->setEnabled(enabled); }

void TaskDetailPageView::showLoading() { _body->setCurrentIndex(kTaskDetailBodyLoading); }

void TaskDetailPageView::showMessage(const QString &message)
{
    _message->setText(message);
    _body->setCurrentIndex(kTaskDetailBodyMessage);
}

// Runs on each render of a loaded task, so everything here is set for both outcomes, on and off,
// and nothing is left over from the previous content. The subtask input is not touched, which
// keeps half-typed text when other data changes.
void TaskDetailPageView::showTask(const Content &content)
{
    const Task &task = content.task;
    const bool completed = task.status() == TaskStatus::completed;
    _checkbox->setChecked(completed);
    _title->setText(task.title());
    QFont titleFont = _title->font();
    titleFont.setStrikeOut(completed);
    _title->setFont(titleFont);
    // Starts from an empty palette instead of the current one: below the warning score no colour
    // is set, and the title falls back to the inherited one.
    QPalette titlePalette;
    if (content.overtimeScore >= overtime::kWarningScore)
        titlePalette.setColor(QPalette::WindowText, overtimeTextColor(_page, content.overtimeScore));
    _title->setPalette(titlePalette);
    _due->setText(u"Son tarih: "_s + formatTaskDueDate(task.plannedDate()));
    _due->setVisible(task.plannedDate().has_value());

    _priority->setIconKind(task.isPrioritized() ? OrvelIcon::flagFilled : OrvelIcon::flag);
    _priority->setToolTip(task.isPrioritized() ? u"Önceliği kaldır"_s : u"Önceliklendir"_s);
    // The button shows only an icon, so its accessible name has to change along with the tooltip.
    _priority->setAccessibleName(_priority->toolTip());
    // As with the title, an empty palette takes the highlight away again when the task loses its
    // priority.
    QPalette flagPalette;
    if (task.isPrioritized())
        flagPalette.setColor(QPalette::ButtonText, OrvelTheme::primary());
    _priority->setPalette(flagPalette);

    _timer->setText(content.timerRunsHere ? u"Durdur"_s : u"Süre başlat"_s);
    _timer->setIcon(orvelIcon(content.timerRunsHere ? OrvelIcon::stop : OrvelIcon::play,
                              _timer->palette().color(QPalette::ButtonText)));

    _showCategory(content);

    // Stays in force until the method ends. Without it, a changed check state would call
    // sortByDate, which renders and so enters this method again before it has finished.
    const QSignalBlocker quiet(_sortByDate);
    _sortByDate->setChecked(content.sortSubtasksByDate);
    _subtaskModel->setSubtasks(content.subtasks);
    _subtaskList->setVisible(!content.subtasks.empty());
    // Comes after setSubtasks, because the height has to fit the rows now in the model.
    _subtaskList->fitToRows();
    _noSubtasks->setVisible(content.subtasks.empty());
    _addSubtask->setVisible(!content.isAddingSubtask);
    _addingSubtask->setVisible(content.isAddingSubtask);

    // Switched last, so the content is already filled when it replaces the circle or the message.
    _body->setCurrentIndex(kTaskDetailBodyContent);
}

// A root task can choose its category, whereas a subtask only shows a name. That name is looked up
// by the task's own category id and stays “Kategorisiz” when there is no id or no category
// matches. For a subtask the method returns before touching the combo box.
void TaskDetailPageView::_showCategory(const Content &content)
{
    const Task &task = content.task;
    const bool root = !task.parentId();
    _categoryCaption->setText(root ? u"Kategori"_s : u"Ana görev kategorisi"_s);
    _category->setVisible(root);
    _parentCategory->setVisible(!root);
    QString name = u"Kategorisiz"_s;
    for (const Category &category : content.categories) {
        if (task.categoryId() && category.id() == task.categoryId())
            name = category.name();
    }
    if (!root) {
        _parentCategory->setText(name);
        return;
    }
    const QSignalBlocker quiet(_category);
    // Filled again only when the categories changed, so an open popup survives other updates.
    QStringList names{u"Kategorisiz"_s};
    // Runs parallel to `names`: index 0 is the entry without a category, with an invalid QVariant
    // as its id. Categories without an id are left out of both lists, as they could not be set.
    QVariantList ids{QVariant()};
    for (const Category &category : content.categories) {
        if (category.id()) {
            names << category.name();
            ids << QVariant::fromValue(*category.id());
        }
    }
    // Compares the count first, then text and id of each entry up to the first difference, so a
    // renamed or reordered category also leads to a refill.
    bool same = _category->count() == names.size();
    for (int index = 0; same && index < names.size(); ++index)
        same = _category->itemText(index) == names[index] && _category->itemData(index) == ids[index];
    if (!same) {
        _category->clear();
        for (int index = 0; index < names.size(); ++index)
            _category->addItem(names[index], ids[index]);
    }
    // findData gives -1 for an id that is not in the box, for example while the categories are
    // still loading; the maximum turns that into index 0, “Kategorisiz”.
    const int selected = task.categoryId() ? _category->findData(QVariant::fromValue(*task.categoryId())) : 0;
    _category->setCurrentIndex(std::max(selected, 0));
}

QString TaskDetailPageView::subtaskText() const { return _subtaskInput->text(); }

void TaskDetailPageView::clearSubtaskText() { _subtaskInput->clear(); }

// The focus is set on a later turn of the event loop, after the update that asked for it has
// finished. With the input as the timer's context, the call is dropped if the input is destroyed
// first.
void TaskDetailPageView::focusSubtaskInput()
{
    QTimer::singleShot(0, _subtaskInput, [input = _subtaskInput] { input->setFocus(); });
}

} // namespace orvel
