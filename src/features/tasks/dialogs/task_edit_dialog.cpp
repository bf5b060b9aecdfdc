/*
 * Builds and shows the dialog that edits a task's title, description, priority and two dates. The
 * fields sit in a scrolling column whose height follows their content up to what the window
 * leaves. A change of height inside, such as a longer description or a clear button appearing,
 * reaches the scroll area as a layout request, and the scroll area then resizes the dialog.
 * Nothing is written to the task while editing: saving reads the widgets, builds a changed copy
 * and hands it to the pop callback, which closes the round trip to the caller's onResult.
 */
#include "features/tasks/dialogs/task_edit_dialog.h"

#include "ui/dialogs/orvel_date_picker.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/orvel_icons.h"
#include "core/utils/text.h"
#include "domain/models/task.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/shared/document/text_styles.h"
#include "features/shared/texts/task_texts.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTaskEditDialogContentWidth = 520;
constexpr int kTaskEditDialogIconSize = 20;
constexpr int kTaskEditDialogClearIconSize = 17;
constexpr int kTaskEditDialogMinLines = 2;
constexpr int kTaskEditDialogMaxLines = 5;
// What the dialog needs beside its fields: title, buttons, margins and a little of the window.
constexpr int kTaskEditDialogChrome = 200;
constexpr int kTaskEditDialogMinScrollHeight = 160;

// The description field: as tall as its text, between two and five lines.
class TaskEditDescriptionField : public QPlainTextEdit {
public:
    explicit TaskEditDescriptionField(const QString &text) : QPlainTextEdit(text)
    {
        // Tab moves on to the next field instead of inserting a tab character.
        setTabChangesFocus(true);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { _fit(); });
        _fit();
    }

protected:
    // A new width wraps the text differently and so changes the line count. The height set by _fit
    // causes another resize event, and the comparison in _fit ends that loop.
    void resizeEvent(QResizeEvent *event) override
    {
        QPlainTextEdit::resizeEvent(event);
        _fit();
    }

private:
    void _fit()
    {
        // The plain text layout measures the document in lines, wrapped ones included.
        const int lines = std::clamp(int(document()->size().height()), kTaskEditDialogMinLines, kTaskEditDialogMaxLines);
        // With a line spacing of 18, contents margins of 1 and a document margin of 4, the frame
        // is 1 + 1 + 8 = 10. One line of text counts as two and gives 36 + 10 + 2 = 48; seven
        // lines count as five and give 102.
        const int frame = contentsMargins().top() + contentsMargins().bottom() + 2 * int(document()->documentMargin());
        const int height = lines * fontMetrics().lineSpacing() + frame + 2;
        if (height != this->height())
            setFixedHeight(height);
    }
};

// The scrolling column of the fields: as tall as they are (they grow when a day is set and
// its clear button shows), up to what the window leaves; beyond that it scrolls.
class TaskEditScrollArea : public QScrollArea {
public:
    // The body must be set before the first _fit, which measures it through widget(), and should
    // already hold its fields so that this measurement is complete. The window limits the height;
    // without one the content is shown in full.
    TaskEditScrollArea(QWidget *body, QWidget *window) : _window(window)
    {
        setObjectName(u"task-edit-scroll"_s);
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFixedWidth(kTaskEditDialogContentWidth);
        setWidget(body);
        viewport()->setAutoFillBackground(false);
        body->installEventFilter(this);
        _fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // LayoutRequest arrives when the body's layout was invalidated, for instance by a button
        // shown or hidden; Polish arrives when the style is applied, which can change the size
        // hints.
        if (watched == widget() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Polish))
            _fit();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    // Sets the height to the content or the available room, whichever is smaller. In a window 700
    // high the room is 500: content of 420 gets 420 and no bar, content of 560 gets 500 and may
    // scroll. A window of 300 would leave 100, so the minimum of 160 applies.
    void _fit()
    {
        const int content = widget()->sizeHint().height();
        const int room = _window ? std::max(kTaskEditDialogMinScrollHeight, _window->height() - kTaskEditDialogChrome)
                                 : content;
        const int height = std::min(content, room);
        // A bar shown for a moment while the dialog grows would stay and narrow the fields.
        setVerticalScrollBarPolicy(content <= room ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        // The minimum height is the value this method set last, so an unchanged result stops here
        // and does not start another round of layout requests.
        if (height == minimumHeight())
            return;
        setMinimumHeight(height);
        // The dialog follows at once, before it paints its fields squeezed.
        if (QWidget *dialog = window(); dialog != this && dialog->isVisible() && dialog->layout()) {
            // The layout is activated first so that adjustSize works with the new minimum height
            // and not with a cached size hint. While the scroll area is being constructed window()
            // is the scroll area itself, so this branch is skipped.
            dialog->layout()->activate();
            dialog->adjustSize();
        }
    }

    // Turns null if the window is destroyed first, and _fit then applies no limit.
    QPointer<QWidget> _window;
};

QLabel *taskEditIconLabel(OrvelIcon icon, const QPalette &palette)
{
    auto *label = new OrvelIconLabel(icon, palette.color(QPalette::PlaceholderText), kTaskEditDialogIconSize);
    label->setFixedSize(kTaskEditDialogIconSize, kTaskEditDialogIconSize);
    return label;
}

// The planned or hard due day of the dialog: a button that opens its picker and shows the
// day, and under it, while a day is set, a button that removes it.
class TaskEditDayControl : public QObject {
public:
    struct Texts {
        QString name;    // objectName of the day button; the clear button adds "-clear"
        QString add;     // while no day is set
        QString prefix;  // before the day
        QString clear;   // the clear button
        QString help;    // the picker's help text
        OrvelIcon icon;
    };

    // The clear button takes its label from _texts, as the texts parameter has already been moved
    // from. This relies on _texts being declared before _clear. The dialog is the parent, so the
    // control lives as long as the dialog does.
    TaskEditDayControl(QDialog *dialog, QVBoxLayout *column, Texts texts, std::optional<Instant> day)
        : QObject(dialog), _dialog(dialog), _texts(std::move(texts)), _day(std::move(day)), _button(new QPushButton),
          _clear(new QPushButton(_texts.clear))
    {
        const QColor ink = dialog->palette().color(QPalette::ButtonText);
        _button->setObjectName(_texts.name);
        _button->setIcon(orvelIcon(_texts.icon, ink));
        // Push buttons in a dialog are auto-default, so Enter could otherwise press this one and
        // open the picker.
        _button->setAutoDefault(false);
        _clear->setObjectName(_texts.name + u"-clear"_s);
        _clear->setIcon(orvelIcon(OrvelIcon::close, ink));
        _clear->setIconSize(QSize(kTaskEditDialogClearIconSize, kTaskEditDialogClearIconSize));
        styleTextDialogAction(*_clear);
        // Adding the buttons gives them a parent. This has to happen before _show, because making
        // a parentless widget visible would open it as a separate window.
        column->addWidget(_button);
        column->addWidget(_clear, 0, Qt::AlignLeft);
        QObject::connect(_button, &QPushButton::clicked, dialog, [this] { _pick(); });
        QObject::connect(_clear, &QPushButton::clicked, dialog, [this] {
            _day.reset();
            _show();
        });
        _show();
    }

    const std::optional<Instant> &day() const { return _day; }

private:
    // Brings both buttons in line with _day, so it must follow each change of _day. Hiding or
    // showing the clear button also changes the height of the column.
    void _show()
    {
        _button->setText(_day ? _texts.prefix + formatTaskDueDate(_day) : _texts.add);
        _clear->setVisible(_day.has_value());
    }

    // Opens the picker on the current day, or on today if none is set, and returns without
    // waiting. The answer arrives in the callback; an empty one means no day was picked and leaves
    // _day as it was.
    void _pick()
    {
        // This control is a child of the dialog and is destroyed with it, so the callback has to
        // test this pointer before it touches a member.
        const QPointer<QDialog> dialog = _dialog;
        const Instant initial = _day.value_or(Instant::now());
        showOrvelDatePicker(
            _dialog, initial, Instant::local(2000, 1, 1), Instant::local(2100, 1, 1),
            [this, dialog](std::optional<QDate> picked) {
                // A picker that answers after the dialog closed changes nothing.
                if (!picked || !dialog || !dialog->isVisible())
                    return;
                // The picker returns a calendar date, stored as the start of that day in local
                // time; a time of day held before is lost.
                _day = localMidnight(*picked);
                _show();
            },
            {.cancelText = u"Vazgeç"_s, .confirmText = u"Seç"_s, .helpText = _texts.help});
    }

    QDialog *_dialog;
    Texts _texts;
    std::optional<Instant> _day;
    QPushButton *_button;
    QPushButton *_clear;
};

// Assembles the dialog from top to bottom and wires up saving last, once the widgets it reads
// exist. The task is read for the initial values and copied into the save handler, so the
// reference need not outlive this call.
QDialog *buildTaskEditDialog(QWidget *root, const Task &task, const DialogPop<Task> &pop)
{
    auto *dialog = new AlertDialog(root, u"Görevi düzenle"_s, u"Vazgeç"_s, u"Kaydet"_s);
    dialog->setObjectName(u"task-edit-dialog"_s);
    dialog->cancelButton()->setObjectName(u"task-edit-cancel"_s);
    dialog->confirmButton()->setObjectName(u"task-edit-save"_s);
    const QPalette palette = dialog->palette();

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(4);
    auto *titleLabel = new QLabel(u"Görev"_s);
    auto *title = new QLineEdit(task.title());
    title->setObjectName(u"task-edit-title"_s);
    title->setAccessibleName(u"Görev"_s);
    titleLabel->setBuddy(title);
    auto *descriptionLabel = new QLabel(u"Açıklama"_s);
    auto *description = new TaskEditDescriptionField(task.description());
    description->setObjectName(u"task-edit-description"_s);
    description->setAccessibleName(u"Açıklama"_s);
    descriptionLabel->setBuddy(description);
    fields->addWidget(titleLabel, 0, 1);
    fields->addWidget(taskEditIconLabel(OrvelIcon::checkBox, palette), 1, 0, Qt::AlignVCenter);
    fields->addWidget(title, 1, 1);
    // Row 2 holds no widget; its minimum height sets the description apart from the title field.
    fields->setRowMinimumHeight(2, 6);
    fields->addWidget(descriptionLabel, 3, 1);
    fields->addWidget(taskEditIconLabel(OrvelIcon::notes, palette), 4, 0, Qt::AlignTop);
    fields->addWidget(description, 4, 1);
    fields->setColumnStretch(1, 1);
    column->addLayout(fields);

    auto *prioritized = new QCheckBox(u"Önceliklendir"_s);
    prioritized->setObjectName(u"task-edit-prioritized"_s);
    prioritized->setChecked(task.isPrioritized());
    auto *prioritizedHint = new QLabel(u"Görev listesinde kendi grubunun üstüne çıkar."_s);
    prioritizedHint->setObjectName(u"task-edit-prioritized-subtitle"_s);
    prioritizedHint->setFont(smallBodyFont(prioritizedHint->font()));
    prioritizedHint->setWordWrap(true);
    QPalette hintPalette = prioritizedHint->palette();
    hintPalette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    prioritizedHint->setPalette(hintPalette);
    auto *prioritizedRow = new QVBoxLayout;
    prioritizedRow->setSpacing(0);
    prioritizedRow->addWidget(prioritized);
    // Under the title, past the box.
    prioritizedRow->addWidget(prioritizedHint);
    // The indent comes from the active style: a box 16 wide with 6 before its label moves the hint
    // 22 pixels in, level with the checkbox text.
    prioritizedHint->setContentsMargins(prioritized->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                                            prioritized->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing),
                                        0, 0, 0);
    column->addSpacing(4);
    column->addLayout(prioritizedRow);
    column->addSpacing(4);

    // Each control appends its two buttons to the column when constructed, so the order of these
    // two statements is the order on screen.
    auto *planned = new TaskEditDayControl(dialog, column,
                                           {.name = u"task-edit-planned-date"_s,
                                            .add = u"Planlanan tarih ekle"_s,
                                            .prefix = u"Planlanan: "_s,
                                            .clear = u"Planlanan tarihi kaldır"_s,
                                            .help = u"Görev için planlanan tarih seç"_s,
                                            .icon = OrvelIcon::today},
                                           task.plannedDate());
    auto *due = new TaskEditDayControl(dialog, column,
                                       {.name = u"task-edit-due-date"_s,
                                        .add = u"Kesin son tarih ekle"_s,
                                        .prefix = u"Kesin son: "_s,
                                        .clear = u"Kesin son tarihi kaldır"_s,
                                        .help = u"Görev için kesin son tarih seç"_s,
                                        .icon = OrvelIcon::eventBusy},
                                       task.dueDate());

    // Created after all fields are in the column, so the first height is measured on the full
    // content.
    auto *scroll = new TaskEditScrollArea(body, root);
    dialog->content()->addWidget(scroll);
    // The fixed width adds the dialog's own margins to the content: with 24 on both sides it is
    // 520 + 48 = 568.
    const QMargins margins = dialog->layout()->contentsMargins();
    dialog->setFixedWidth(kTaskEditDialogContentWidth + margins.left() + margins.right());

    // Captures by value because it runs after this function has returned; the widget pointers stay
    // valid as the dialog owns them. A title of nothing but spaces trims to empty, and the handler
    // then returns with the dialog still open and the input kept.
    const auto save = [task, title, description, prioritized, planned, due, pop] {
        const QString trimmedTitle = trimUnicode(title->text());
        if (trimmedTitle.isEmpty())
            return;
        pop(task.copyWith({.title = trimmedTitle,
                           .description = trimUnicode(description->toPlainText()),
                           .updatedAt = Instant::now(),
                           .plannedDate = planned->day(),
                           .isPrioritized = prioritized->isChecked(),
                           .dueDate = due->day()}));
    };
    // Return in the title field saves like the button does. In the description it starts a new
    // line, so saving from there takes the button.
    QObject::connect(title, &QLineEdit::returnPressed, dialog, save);
    QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, save);
    QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
    title->setFocus();
    return dialog;
}

} // namespace

QDialog *showTaskEditDialog(QWidget *context, const Task &task, std::function<void(std::optional<Task>)> onResult)
{
    // The builder keeps its own copy of the task and does not depend on the caller's reference.
    return showOrvelDialog<Task>(
        context, [task](QWidget *root, DialogPop<Task> pop) { return buildTaskEditDialog(root, task, pop); },
        std::move(onResult));
}

} // namespace orvel
