/*
 * Builds the dialog that asks on which days a routine is due and what completes it, a number of
 * repetitions or a time. The chips and the mode box write to `_weekdays` and `_mode`, and _show
 * then sets the dependent widgets from these two. The numbers stay as text in their fields until
 * the save button hands them, with the rest, to routineScheduleSettingsFrom and passes the result
 * to pop. showRoutineScheduleDialog is the way in.
 */
#include "features/routines/routine_schedule_dialog.h"

#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/shared/document/text_styles.h"
#include "features/shared/widgets/weekday_chips.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kScheduleDialogWidth = 480;

QLabel *boldHeading(const QString &text)
{
    auto *heading = new QLabel(text);
    QFont bold = heading->font();
    bold.setWeight(QFont::Bold);
    heading->setFont(bold);
    return heading;
}

QLabel *smallNote(const QString &key)
{
    // Created without text: _show fills the notes, since their wording depends on the state. The
    // colour is set as a palette role, so it follows the palette.
    auto *note = new QLabel;
    note->setObjectName(key);
    note->setWordWrap(true);
    note->setFont(smallBodyFont(note->font()));
    note->setForegroundRole(QPalette::PlaceholderText);
    return note;
}

// A field's label in small text, after its icon when it has one.
QWidget *fieldCaption(const QString &label, std::optional<OrvelIcon> icon)
{
    auto *caption = new QWidget;
    auto *row = new QHBoxLayout(caption);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (icon)
        row->addWidget(new OrvelIconLabel(*icon, ThemeInk::mutedText, 16));
    auto *name = new QLabel(label);
    name->setFont(smallBodyFont(name->font()));
    row->addWidget(name);
    row->addStretch(1);
    return caption;
}

// A labelled number field with an optional suffix after it.
QWidget *numberField(const QString &label, std::optional<OrvelIcon> icon, QLineEdit *field, const QString &suffix = {})
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(fieldCaption(label, icon));
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    // The hint only suggests a digit keypad to an input method. It does not restrict what can be
    // typed, so the text read on save need not be a number.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    line->addWidget(field, 1);
    if (!suffix.isEmpty())
        line->addWidget(new QLabel(suffix));
    column->addLayout(line);
    return box;
}

// The dialog's state lives in the dialog: the weekdays, the mode and the three field texts.
class RoutineScheduleDialog : public AlertDialog {
public:
    // The platform ids have no control in the dialog. They are kept only to be handed on unchanged
    // at save, so the caller gets them back with the rest of the settings.
    RoutineScheduleDialog(QWidget *root, const QString &title, RoutineCompletionMode mode, qint64 target,
                          std::vector<qint64> platformIds, const std::vector<int> &weekdays,
                          DialogPop<RoutineScheduleSettings> pop)
        : AlertDialog(root, title, u"Vazgeç"_s, u"Kaydet"_s), _platformIds(std::move(platformIds)),
          _weekdays(weekdays.begin(), weekdays.end()), _mode(mode)
    {
        setObjectName(u"routine-schedule-dialog"_s);
        setFixedWidth(kScheduleDialogWidth);
        cancelButton()->setObjectName(u"routine-schedule-cancel"_s);
        confirmButton()->setObjectName(u"routine-schedule-save"_s);

        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(boldHeading(u"Yapılacağı günler"_s));
        // The chips report a single day's change; the set is updated first, and _show then draws
        // the chips and the note from it.
        _chips = new WeekdayChips(u"routine-schedule-day-"_s, [this](int day, bool selected) {
            if (selected)
                _weekdays.insert(day);
            else
                _weekdays.erase(day);
            _show();
        });
        column->addWidget(_chips);
        _dayNote = smallNote(u"routine-schedule-note"_s);
        column->addWidget(_dayNote);
        column->addSpacing(6);
        column->addWidget(boldHeading(u"Tamamlanma koşulu"_s));

        _modes = new QComboBox;
        _modes->setObjectName(u"routine-schedule-mode"_s);
        // The order of the items matters: index 0 is repetitions and 1 is duration, both in the
        // handler below and in _show.
        _modes->addItem(u"Tekrar sayısı"_s);
        _modes->addItem(u"Süre"_s);
        // activated is emitted for the user's choice only, not for setCurrentIndex, so the call in
        // _show does not come back here.
        connect(_modes, &QComboBox::activated, this, [this](int index) {
            _mode = index == 1 ? RoutineCompletionMode::duration : RoutineCompletionMode::repetitions;
            _show();
        });
        column->addWidget(fieldCaption(u"Hedef türü"_s, OrvelIcon::flag));
        column->addWidget(_modes);

        // The fields of both modes are created and filled whatever the mode, and _show decides
        // which are seen.
        const RoutineScheduleFields initial = routineScheduleInitialFields(mode, target);
        _repetitions = new QLineEdit(initial.repetitions);
        _repetitions->setObjectName(u"routine-schedule-repetitions"_s);
        _hours = new QLineEdit(initial.hours);
        _hours->setObjectName(u"routine-schedule-hours"_s);
        _minutes = new QLineEdit(initial.minutes);
        _minutes->setObjectName(u"routine-schedule-minutes"_s);
        _repetitionBox = numberField(u"Günlük tekrar hedefi"_s, OrvelIcon::repeat, _repetitions, u"tekrar"_s);
        // Hours and minutes share one container, so a single setVisible shows or hides the pair.
        _durationBox = new QWidget;
        auto *pair = new QHBoxLayout(_durationBox);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(12);
        pair->addWidget(numberField(u"Saat"_s, OrvelIcon::timer, _hours), 1);
        pair->addWidget(numberField(u"Dakika"_s, std::nullopt, _minutes), 1);
        column->addWidget(_repetitionBox);
        column->addWidget(_durationBox);
        _help = smallNote(u"routine-schedule-help"_s);
        column->addWidget(_help);

        auto *scroll = new QScrollArea;
        scroll->setObjectName(u"routine-schedule-scroll"_s);
        scroll->setWidget(body);
        // The body takes the width of the view, and with the horizontal bar off its notes wrap
        // instead of scrolling sideways.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        content()->addWidget(scroll);

        // Cancelling rejects the dialog without calling pop, so no settings are built from the
        // fields.
        connect(cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
        // The state is read at the click, not when the connection is made. All three texts are
        // passed whatever the mode, and the mode goes with them to tell which ones count.
        connect(confirmButton(), &QPushButton::clicked, this, [this, pop] {
            pop(routineScheduleSettingsFrom(_weekdays, _platformIds, _mode,
                                            {_repetitions->text(), _hours->text(), _minutes->text()}));
        });
        // Must come after every widget exists, because _show uses nearly all of them, and before
        // the height is measured, because a hidden box does not count in the size hint. In a
        // window 700 px tall, a body of 520 gets a minimum of 480 and a body of 300 keeps 300;
        // without a window the limit is 400.
        _show();
        // The scroll area is only as tall as the window leaves room for.
        scroll->setMinimumHeight(std::min(body->sizeHint().height(), root ? root->height() - 220 : 400));
    }

private:
    // Can be called at any time after construction, as it only copies the state into the widgets.
    // It leaves the number fields alone, so a text typed for one mode is still there after
    // switching to the other and back.
    void _show()
    {
        _chips->setSelectedDays(_weekdays);
        _dayNote->setText(_weekdays.empty() ? u"Bu rutin için otomatik gün bildirimi kapalı."_s
                                            : u"Seçili günlerde tamamlanmadıysa üstte hatırlatılır."_s);
        const bool repetitions = _mode == RoutineCompletionMode::repetitions;
        _modes->setCurrentIndex(repetitions ? 0 : 1);
        _repetitionBox->setVisible(repetitions);
        _durationBox->setVisible(!repetitions);
        _help->setText(repetitions ? u"Günlük tekrar hedefi dolunca kutu tamamen dolar."_s
                                   : u"Günlük süre hedefine ulaşınca rutin tamamlanır."_s);
    }

    std::vector<qint64> _platformIds;
    // A set keeps the days sorted and free of duplicates whatever the order of clicks: choosing 5
    // and then 1 gives 1, 5.
    std::set<int> _weekdays;
    RoutineCompletionMode _mode;
    WeekdayChips *_chips;
    QLabel *_dayNote;
    QComboBox *_modes;
    QLineEdit *_repetitions;
    QLineEdit *_hours;
    QLineEdit *_minutes;
    QWidget *_repetitionBox;
    QWidget *_durationBox;
    QLabel *_help;
};

} // namespace

QDialog *showRoutineScheduleDialog(QWidget *context, RoutineCompletionMode mode, qint64 target,
                                   const std::vector<qint64> &platformIds, const std::vector<int> &weekdays,
                                   const QString &title,
                                   std::function<void(std::optional<RoutineScheduleSettings>)> onResult)
{
    // The builder captures copies of the title, the target and both lists, so it does not depend
    // on the caller's references. `onResult` is not used in it and can therefore be moved into the
    // call.
    return showOrvelDialog<RoutineScheduleSettings>(
        context,
        [=](QWidget *root, DialogPop<RoutineScheduleSettings> pop) {
            return new RoutineScheduleDialog(root, title, mode, target, platformIds, weekdays, std::move(pop));
        },
        std::move(onResult));
}

} // namespace orvel
