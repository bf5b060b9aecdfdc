/*
 * Builds the recurrence form and keeps its widgets in step with the user's choices. Frequency,
 * weekdays, days and assignment live in `_choices`: handlers change them there, and `_refresh` or
 * `_fillAssignments` then redraws the widgets from that state. The three text fields hold their
 * own text until saving. `_submit` passes choices and texts to the draft code and either shows the
 * message it gets back or hands the result to `_submitted`. `_buildForm` must run before the other
 * helpers, since they use the widgets it creates.
 */
#include "features/tasks/recurrence/task_recurrence_editor_dialog.h"

#include "ui/dialogs/orvel_date_picker.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/dialog_error_line.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/document/text_styles.h"
#include "features/tasks/recurrence/task_recurrence_editor_assignment.h"
#include "features/shared/widgets/weekday_chips.h"
#include "features/shared/texts/task_texts.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <variant>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// This is both the upper limit and the width `_fitHeight` resizes to, so only the height follows
// the content.
constexpr int kRecurrenceEditorMaxWidth = 560;
constexpr int kRecurrenceEditorMaxHeight = 720;
constexpr int kRecurrenceEditorHeadingPixelSize = 22;
constexpr int kRecurrenceEditorIconSize = 18;
constexpr int kRecurrenceFieldLabelSpacing = 4;
constexpr int kRecurrenceControlSpacing = 12;

struct RecurrenceFrequencyItem {
    RecurrenceFrequency frequency;
    const char16_t *text;
};
// The order here is the order in the menu. It is independent of the enum's values, because items
// are found by their data and not by their position.
constexpr RecurrenceFrequencyItem kRecurrenceFrequencyItems[] = {
    {RecurrenceFrequency::daily, u"Günlük"},
    {RecurrenceFrequency::weekly, u"Haftalık"},
    {RecurrenceFrequency::monthly, u"Aylık"},
    {RecurrenceFrequency::selectedWeekdays, u"Seçili hafta günleri"},
};

// The assignment items indented by their depth in the tree; the highlight still spans the line.
class RecurrenceAssignmentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only the left edge of the item's rectangle moves, so an indent of 60 leaves the text 60
    // pixels less room. The base class would paint the highlight inside that narrower rectangle,
    // which is why the full line is filled beforehand.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(option.rect.left() + index.data(detail::kRecurrenceAssignmentIndentRole).toInt());
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        QStyledItemDelegate::paint(painter, indented, index);
    }

    // Adds the indent to the width, to make up for the room that `paint` takes from the text.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index)
            + QSize(index.data(detail::kRecurrenceAssignmentIndentRole).toInt(), 0);
    }
};

// A field with its label above it.
QWidget *recurrenceLabelledField(QLabel *label, QWidget *field)
{
    // The box starts without a parent. Its layout makes the label and the field its children, and
    // the layout the caller adds it to takes over the box.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRecurrenceFieldLabelSpacing);
    label->setBuddy(field);
    column->addWidget(label);
    column->addWidget(field);
    return box;
}

// An initial schedule outweighs the conversion flag: with both set, the heading is the one for
// editing.
QString recurrenceHeading(const TaskRecurrenceEditorInputs &inputs)
{
    if (inputs.initialSchedule)
        return u"Tekrarı düzenle"_s;
    return inputs.convertingExistingTask ? u"Tekrarlı göreve dönüştür"_s : u"Tekrarlı görev"_s;
}

// Both weekly kinds leave the switch and share the last return, which also gives a value outside
// the enumerators a label.
QString recurrenceIntervalLabel(RecurrenceFrequency frequency)
{
    switch (frequency) {
    case RecurrenceFrequency::monthly:
        return u"Kaç ayda bir"_s;
    case RecurrenceFrequency::daily:
        return u"Kaç günde bir"_s;
    case RecurrenceFrequency::weekly:
    case RecurrenceFrequency::selectedWeekdays:
        break;
    }
    return u"Kaç haftada bir"_s;
}

// The bound is the first day of the year, so an upper bound of 2100 ends at 1 January 2100 and not
// at the end of that year.
Instant recurrencePickerBound(int year) { return Instant::utc(year, 1, 1); }

} // namespace

// Members are initialised in the order the class declares them, so `_inputs` must stay declared
// before `_choices`, which is computed from it. The parameter `inputs` has been moved from by then
// and must not be read in the body.
TaskRecurrenceEditorDialog::TaskRecurrenceEditorDialog(QWidget *root, TaskRecurrenceEditorInputs inputs,
                                                       std::function<void(TaskRecurrenceEditorResult)> submitted)
    : QDialog(root), _inputs(std::move(inputs)), _submitted(std::move(submitted)),
      _choices(detail::initialRecurrenceChoices(_inputs))
{
    setObjectName(u"task-recurrence-editor"_s);
    setWindowTitle(recurrenceHeading(_inputs));
    setMaximumSize(kRecurrenceEditorMaxWidth, kRecurrenceEditorMaxHeight);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The form follows the width of the viewport, so it can do without the horizontal scroll bar
    // that is switched off next.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _form = _buildForm();
    scroll->setWidget(_form);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // `_buildForm` leaves the assignment menu, the texts that depend on state and the icons empty;
    // these three calls fill them in for the first time.
    _fillAssignments();
    _refresh();
    _applyThemeColours();
    // A new series starts with its title; editing or converting opens on what is there.
    if (!_inputs.initialSchedule && !_inputs.convertingExistingTask) {
        _title->setFocus();
    } else {
        // The dialog itself takes the focus here, so stray typing does not land in a field that
        // already holds a value.
        setFocusPolicy(Qt::StrongFocus);
        setFocus();
    }
    _fitHeight();
}

// Creates the widgets and connects them, but sets only what stays fixed, along with the starting
// texts. The form is returned without a parent, and the scroll area takes ownership of it.
QWidget *TaskRecurrenceEditorDialog::_buildForm()
{
    auto *form = new QWidget;
    form->setObjectName(u"recurrence-editor-form"_s);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(22, 12, 22, 22);
    column->setSpacing(kRecurrenceControlSpacing);

    auto *heading = new QLabel(recurrenceHeading(_inputs));
    heading->setObjectName(u"recurrence-heading"_s);
    QFont large = heading->font();
    large.setPixelSize(kRecurrenceEditorHeadingPixelSize);
    heading->setFont(large);
    column->addWidget(heading);

    // Used once to fill the three line edits. From then on the line edits hold the only copy of
    // these texts, and `_refresh` does not touch them.
    const detail::RecurrenceEditorTexts texts = detail::initialRecurrenceTexts(_inputs);
    _title = new QLineEdit(texts.title);
    _title->setObjectName(u"recurrence-title-field"_s);
    column->addWidget(recurrenceLabelledField(new QLabel(u"Görev adı"_s), _title));

    _assignment = new QComboBox;
    _assignment->setObjectName(u"recurrence-assignment"_s);
    _assignmentModel = new QStandardItemModel(_assignment);
    _assignment->setModel(_assignmentModel);
    _assignment->setItemDelegate(new RecurrenceAssignmentDelegate(_assignment));
    // The width hint comes from the 12 characters set below and not from the longest item, so a
    // long category name cannot push the form wider. The expanding policy still lets the box fill
    // its row.
    _assignment->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _assignment->setMinimumContentsLength(12);
    _assignment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // `activated` is sent for a pick by the user, not for `setCurrentIndex`, so refilling does not
    // call this handler again. The refill also drops the row of a lost assignment once something
    // else is chosen: after a move from a lost "category:9" to "category:7", no row for 9 remains.
    connect(_assignment, &QComboBox::activated, this, [this](int index) {
        _choices.assignmentKey = _assignment->itemData(index).toString();
        _fillAssignments();
    });
    _assignmentIcon = new QLabel;
    auto *assignmentRow = new QWidget;
    auto *assignmentLine = new QHBoxLayout(assignmentRow);
    assignmentLine->setContentsMargins(0, 0, 0, 0);
    assignmentLine->addWidget(_assignmentIcon);
    assignmentLine->addWidget(_assignment, 1);
    column->addWidget(recurrenceLabelledField(new QLabel(u"Kategori veya platform"_s), assignmentRow));

    _frequency = new QComboBox;
    _frequency->setObjectName(u"recurrence-frequency"_s);
    // The enum travels as an int in the item data; the handler below turns it back, and `_refresh`
    // searches for it.
    for (const RecurrenceFrequencyItem &item : kRecurrenceFrequencyItems)
        _frequency->addItem(QString::fromUtf16(item.text), int(item.frequency));
    connect(_frequency, &QComboBox::activated, this, [this](int index) {
        _changeFrequency(RecurrenceFrequency(_frequency->itemData(index).toInt()));
    });
    column->addWidget(recurrenceLabelledField(new QLabel(u"Tekrar sıklığı"_s), _frequency));

    _interval = new QLineEdit(texts.interval);
    _interval->setObjectName(u"recurrence-interval-field"_s);
    // This is only a hint for on-screen keyboards. Letters can still be typed or pasted, so the
    // text is checked on saving.
    _interval->setInputMethodHints(Qt::ImhDigitsOnly);
    _intervalLabel = new QLabel;
    _intervalLabel->setObjectName(u"recurrence-interval-label"_s);
    column->addWidget(recurrenceLabelledField(_intervalLabel, _interval));

    // The label and the chips share one widget, so `_refresh` can hide or show them together.
    _weekdaySection = new QWidget;
    _weekdaySection->setObjectName(u"recurrence-weekdays"_s);
    auto *weekdayColumn = new QVBoxLayout(_weekdaySection);
    weekdayColumn->setContentsMargins(0, 0, 0, 0);
    weekdayColumn->setSpacing(6);
    auto *weekdayLabel = new QLabel(u"Hafta günleri"_s);
    weekdayLabel->setFont(smallTitleFont(weekdayLabel->font()));
    weekdayColumn->addWidget(weekdayLabel);
    _weekdays = new WeekdayChips(u"recurrence-weekday-"_s, [this](int day, bool selected) { _toggleWeekday(day, selected); });
    weekdayColumn->addWidget(_weekdays);
    column->addWidget(_weekdaySection);

    _start = new QPushButton;
    _start->setObjectName(u"recurrence-start-button"_s);
    // A QPushButton in a QDialog is auto-default unless told otherwise, and Enter in a text field
    // could then open a date picker.
    _start->setAutoDefault(false);
    _start->setStyleSheet(u"QPushButton { text-align: left; }"_s);
    connect(_start, &QPushButton::clicked, this, [this] { _pickStartDay(); });
    column->addWidget(_start);

    _end = new QPushButton;
    _end->setObjectName(u"recurrence-end-button"_s);
    _end->setAutoDefault(false);
    _end->setStyleSheet(u"QPushButton { text-align: left; }"_s);
    connect(_end, &QPushButton::clicked, this, [this] { _pickEndDay(); });
    _clearEnd = new OrvelIconButton(OrvelIcon::close, u"Bitiş tarihini kaldır"_s);
    _clearEnd->setObjectName(u"recurrence-end-clear-button"_s);
    // Without an end day the series is open-ended. The refresh then hides this button again and
    // changes the text of the one beside it.
    connect(_clearEnd, &QToolButton::clicked, this, [this] {
        _choices.endDay.reset();
        _refresh();
    });
    auto *endRow = new QHBoxLayout;
    endRow->setSpacing(8);
    endRow->addWidget(_end, 1);
    endRow->addWidget(_clearEnd);
    column->addLayout(endRow);

    _dueOffset = new QLineEdit(texts.dueOffset);
    _dueOffset->setObjectName(u"recurrence-due-offset-field"_s);
    _dueOffset->setPlaceholderText(u"Örn. 2"_s);
    _dueOffset->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(recurrenceLabelledField(new QLabel(u"Son tarih farkı (gün, isteğe bağlı)"_s), _dueOffset));

    _errorLine = new QLabel;
    _errorLine->setObjectName(u"recurrence-error"_s);
    _errorLine->setWordWrap(true);
    // Messages can come from a caught exception, so the text is shown literally and never read as
    // markup.
    _errorLine->setTextFormat(Qt::PlainText);
    column->addWidget(_errorLine);

    auto *cancel = new QPushButton(u"Vazgeç"_s);
    cancel->setObjectName(u"recurrence-cancel-button"_s);
    styleTextDialogAction(*cancel);
    // Cancelling goes through `reject` and leaves `_submitted` uncalled, so unsaved choices go
    // nowhere.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *save = new QPushButton(_inputs.convertingExistingTask ? u"Dönüştür"_s : u"Kaydet"_s);
    save->setObjectName(u"recurrence-save-button"_s);
    styleFilledDialogAction(*save, true);
    connect(save, &QPushButton::clicked, this, [this] { _submit(); });
    column->addLayout(dialogActionRow({cancel, save}));
    return form;
}

// Rebuilds the whole menu from `_choices.assignmentKey`, since the set of rows itself depends on
// the current key.
void TaskRecurrenceEditorDialog::_fillAssignments()
{
    // Clearing and refilling the model moves the current index several times; the blocker keeps
    // those steps from being signalled as changes.
    const QSignalBlocker blocker(_assignment);
    _assignmentModel->clear();
    for (const detail::RecurrenceAssignmentItem &entry :
         detail::recurrenceAssignmentItems(_inputs.categories, _inputs.platforms, _choices.assignmentKey)) {
        auto *item = new QStandardItem(entry.text);
        item->setData(entry.value, Qt::UserRole);
        item->setData(entry.key, detail::kRecurrenceAssignmentKeyRole);
        item->setData(entry.indent, detail::kRecurrenceAssignmentIndentRole);
        item->setToolTip(entry.text);
        if (entry.header) {
            // Without flags the header is neither enabled nor selectable, so it shows as a caption
            // that cannot be picked.
            item->setFlags(Qt::NoItemFlags);
            QFont font = _assignment->font();
            font.setWeight(QFont::DemiBold);
            item->setFont(font);
        }
        _assignmentModel->appendRow(item);
        // The row must already be in the model before it can become current, and its index is then
        // the row count minus one. Headers are left out, so only a real choice can be selected.
        if (!entry.header && entry.value == _choices.assignmentKey)
            _assignment->setCurrentIndex(_assignmentModel->rowCount() - 1);
    }
}

void TaskRecurrenceEditorDialog::_changeFrequency(RecurrenceFrequency frequency)
{
    detail::changeRecurrenceFrequency(_choices, frequency);
    // A message about the weekdays may no longer apply under the new frequency, so it is dropped
    // instead of left standing until the next save.
    _error.reset();
    _refresh();
}

void TaskRecurrenceEditorDialog::_toggleWeekday(int weekday, bool selected)
{
    detail::toggleRecurrenceWeekday(_choices, weekday, selected);
    _error.reset();
    // The chips are set again from the stored days. In weekly mode, picking 3 while 1 is selected
    // leaves only 3 in the set, and this call is what turns chip 1 off.
    _refresh();
}

void TaskRecurrenceEditorDialog::_pickStartDay()
{
    // The answer arrives through a callback, by which time the dialog may be gone. The QPointer is
    // then null, and the visibility check covers a dialog that is closed but not yet destroyed. An
    // empty `day` leaves the choices as they were.
    const QPointer<TaskRecurrenceEditorDialog> self(this);
    showOrvelDatePicker(
        this, _choices.startDay, recurrencePickerBound(2000), recurrencePickerBound(2100),
        [self](std::optional<QDate> day) {
            if (!day || !self || !self->isVisible())
                return;
            detail::pickRecurrenceStartDay(self->_choices, *day);
            self->_refresh();
        },
        {.cancelText = u"Vazgeç"_s, .confirmText = u"Seç"_s, .helpText = u"Başlangıç gününü seçin"_s});
}

void TaskRecurrenceEditorDialog::_pickEndDay()
{
    const QPointer<TaskRecurrenceEditorDialog> self(this);
    // Opens on the current end day or, if there is none, on the start day. The start day is also
    // the lower bound, because `pickRecurrenceEndDay` does not compare the two itself.
    showOrvelDatePicker(
        this, _choices.endDay.value_or(_choices.startDay), _choices.startDay, recurrencePickerBound(2100),
        [self](std::optional<QDate> day) {
            if (!day || !self || !self->isVisible())
                return;
            detail::pickRecurrenceEndDay(self->_choices, *day);
            self->_refresh();
        },
        {.cancelText = u"Vazgeç"_s, .confirmText = u"Seç"_s, .helpText = u"Bitiş gününü seçin"_s});
}

void TaskRecurrenceEditorDialog::_submit()
{
    // The line edits are read only here, and untrimmed; trimming and parsing belong to the draft
    // code. The initial template goes along to supply the values that have no field in this form.
    detail::RecurrenceSubmission submission = detail::submitRecurrenceEditor(
        _choices, {_title->text(), _interval->text(), _dueOffset->text()}, _inputs.initialTemplate);
    // The variant holds either a message or a result. A message keeps the dialog open with
    // everything the user has entered.
    if (const QString *error = std::get_if<QString>(&submission)) {
        _setError(*error);
        return;
    }
    _submitted(std::get<TaskRecurrenceEditorResult>(std::move(submission)));
}

void TaskRecurrenceEditorDialog::_setError(std::optional<QString> error)
{
    _error = std::move(error);
    _refresh();
}

// Redraws everything that depends on `_choices` and `_error`, apart from the assignment menu. Code
// that changes either of them must call this afterwards, or the form shows old state.
void TaskRecurrenceEditorDialog::_refresh()
{
    const RecurrenceFrequency frequency = _choices.frequency;
    {
        // Keeps this update from being signalled as a change of frequency.
        const QSignalBlocker blocker(_frequency);
        _frequency->setCurrentIndex(_frequency->findData(int(frequency)));
    }
    _intervalLabel->setText(recurrenceIntervalLabel(frequency));
    const bool weekdays =
        frequency == RecurrenceFrequency::weekly || frequency == RecurrenceFrequency::selectedWeekdays;
    // Daily and monthly series take no weekdays, so the section is hidden for them.
    _weekdaySection->setVisible(weekdays);
    _weekdays->setSelectedDays(_choices.weekdays);
    _start->setText(u"Başlangıç: "_s + formatTaskDueDate(_choices.startDay));
    _end->setText(_choices.endDay ? u"Bitiş: "_s + formatTaskDueDate(_choices.endDay) : u"Bitiş yok"_s);
    _clearEnd->setVisible(_choices.endDay.has_value());
    _errorLine->setText(_error.value_or(QString()));
    _errorLine->setVisible(_error.has_value());
    // Has to come after the visibility changes, since a layout leaves hidden widgets out of its
    // size. A new error line can then make the dialog taller, and clearing it makes the dialog
    // shorter again.
    _fitHeight();
}

void TaskRecurrenceEditorDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The icons are drawn in a fixed colour taken from the palette, so they do not follow a change
    // of theme until they are made again.
    if (event->type() == QEvent::PaletteChange)
        _applyThemeColours();
}

void TaskRecurrenceEditorDialog::_applyThemeColours()
{
    colourDialogErrorLine(*_errorLine, palette());
    const QColor iconColour = palette().color(QPalette::ButtonText);
    _start->setIcon(orvelIcon(OrvelIcon::today, iconColour));
    _end->setIcon(orvelIcon(OrvelIcon::calendarCheck, iconColour));
    _assignmentIcon->setPixmap(orvelIconPixmap(OrvelIcon::folder, iconColour, kRecurrenceEditorIconSize));
}

void TaskRecurrenceEditorDialog::_fitHeight()
{
    // As tall as the form, up to the limit; beyond it the form scrolls.
    const int formHeight = _form->hasHeightForWidth() ? _form->heightForWidth(kRecurrenceEditorMaxWidth)
                                                      : _form->sizeHint().height();
    // Wrapped labels make the height depend on the width, hence the height asked for at 560 above.
    // A form of 500 gives a dialog of 500; one of 900 is held at 720 and scrolls.
    resize(kRecurrenceEditorMaxWidth, std::min(kRecurrenceEditorMaxHeight, formHeight));
}

} // namespace orvel
