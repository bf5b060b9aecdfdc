/*
 * Lets the user correct the start and the bound target of the timer that is running.
 * showActiveTimerEditor reads the timer state, waits for the list of possible targets, finds the
 * running target in it and opens the dialog with both. The dialog works on its own copies, so
 * picks touch nothing outside it until the draft is handed over on save. The start is checked at
 * that moment against the clock of the timer environment. The draft then goes to the timer
 * controller, and the page shows a message with the result.
 */
#include "features/timer/active_timer_editor.h"

#include "features/shared/texts/error_text.h"
#include "features/shared/provider_request.h"
#include "features/shared/document/text_styles.h"
#include "features/timer/timer_date_time_field.h"
#include "features/timer/timer_record_editor.h"
#include "features/timer/timer_record_editor_dialog.h"
#include "features/timer/timer_target_field.h"
#include "features/timer/timer_target_picker.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/timer_history_read_model_providers.h"
#include "services/focus_timer/focus_timer_controller.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/dialog_error_line.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kActiveEditorWidth = 560;
constexpr qint64 kLongestBackSeconds = 31'536'000; // 365 days

} // namespace

// _start is missing from the initialiser list because its callback and clock need the members to
// its left; it has no value until the field is built in the body. _clock is copied into that
// field, not moved, since _submit reads it later.
ActiveTimerEditorDialog::ActiveTimerEditorDialog(QWidget *root, std::vector<TimerRecordTarget> targets,
                                                 TimerRecordTarget initial, Instant startedAt,
                                                 std::function<Instant()> clock, DialogPop<ActiveTimerEditDraft> pop)
    : QDialog(root), _targets(std::move(targets)), _clock(std::move(clock)), _pop(std::move(pop)),
      _target(std::move(initial)), _startedAt(startedAt.toLocal()),
      _targetField(new TimerTargetField(u"active-timer-target-field"_s)), _error(new QLabel)
{
    setObjectName(u"active-timer-editor"_s);
    setWindowTitle(u"Çalışan kronometreyi düzenle"_s);
    auto *title = new QLabel(windowTitle());
    QFont large = title->font();
    large.setPixelSize(22);
    title->setFont(large);
    // The field reports a pick without showing it, so the callback must store the moment and also
    // pass it back with setValue; otherwise the buttons would keep the old text. A pick also hides
    // the error, which spoke of the earlier start.
    _start = new TimerDateTimeField(u"active-timer-start"_s, u"Başlangıç"_s, _clock, [this](Instant start) {
        _startedAt = start;
        _start->setValue(start);
        _error->hide();
    });
    // This caps the date picker only. A later hour of today can still be picked, which is why
    // _submit compares with the clock again.
    _start->limitToPresent();
    _start->setValue(_startedAt);
    _targetField->setTarget(_target);
    connect(_targetField, &QPushButton::clicked, this, [this] { _pickTarget(); });
    auto *caption = new QLabel(u"Bağlı öğe"_s);
    caption->setFont(smallBodyFont(caption->font()));
    caption->setForegroundRole(QPalette::PlaceholderText);
    auto *help = new QLabel(u"Başlangıcı değiştirirsen geçen süre yeni başlangıca göre hesaplanır. Yalnız bağlı öğeyi "
                            "değiştirirsen mevcut süre korunur."_s);
    help->setFont(smallBodyFont(help->font()));
    help->setWordWrap(true);
    prepareDialogErrorLine(*_error, u"active-timer-error"_s, palette());

    auto *cancel = new QPushButton(u"Vazgeç"_s);
    cancel->setObjectName(u"active-timer-cancel"_s);
    styleTextDialogAction(*cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *save = new QPushButton(u"Kaydet"_s);
    save->setObjectName(u"active-timer-save"_s);
    styleFilledDialogAction(*save, false);
    connect(save, &QPushButton::clicked, this, [this] { _submit(); });

    auto *content = new QWidget;
    content->setObjectName(u"active-timer-content"_s);
    auto *fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(10);
    fields->addWidget(caption);
    fields->addWidget(_targetField);
    fields->addSpacing(4);
    fields->addWidget(_start);
    fields->addWidget(help);
    fields->addWidget(_error);
    // A null root has no width to ask for, so the editor's own 560 is passed in its place.
    content->setFixedWidth(timerEditorContentWidth(root ? root->width() : kActiveEditorWidth, kActiveEditorWidth));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kTimerEditorSideMargin, 24, kTimerEditorSideMargin, 20);
    column->setSpacing(16);
    column->addWidget(title);
    column->addWidget(content);
    column->addLayout(dialogActionRow({cancel, save}));
}

void ActiveTimerEditorDialog::_pickTarget()
{
    // The picker answers later, when this dialog may already be gone; the guarded pointer turns
    // null then and the answer is dropped. An empty answer leaves the target as it was.
    const QPointer<ActiveTimerEditorDialog> alive(this);
    showTimerTargetPicker(this, _targets, _target, [alive](std::optional<TimerRecordTarget> chosen) {
        if (!chosen || !alive)
            return;
        // _submit reads _target while the field merely displays it, so both have to change
        // together.
        alive->_target = *chosen;
        alive->_targetField->setTarget(*chosen);
        alive->_error->hide();
    });
}

// A refused start returns before _pop, which keeps the dialog open with the reason shown and the
// user's picks intact.
void ActiveTimerEditorDialog::_submit()
{
    // Read once, so both checks use the same moment, and read at save, so time spent in the dialog
    // counts. A start equal to now passes.
    const Instant now = _clock();
    if (_startedAt.isAfter(now))
        return _setError(u"Başlangıç zamanı gelecekte olamaz."_s);
    // The limit is turned into microseconds to compare like with like: 31,536,000 s becomes
    // 31,536,000,000,000, which needs the 64-bit constant. A start exactly 365 days back passes;
    // one microsecond more is refused.
    if (_startedAt.microsecondsUntil(now) > kLongestBackSeconds * 1'000'000)
        return _setError(u"Başlangıç zamanı en fazla bir yıl geriye alınabilir."_s);
    _pop(ActiveTimerEditDraft{.target = _target, .startedAt = _startedAt});
}

void ActiveTimerEditorDialog::_setError(const QString &message)
{
    _error->setText(message);
    _error->show();
}

// The container is captured by reference in callbacks that run after this function returns, so it
// must outlive the loading and the dialog.
void showActiveTimerEditor(QWidget *page, const ProviderContainer &container)
{
    const FocusTimerState state = container.read(focusTimerProvider);
    // The dereferences of the target type, target id and start further down rely on this check.
    if (!state.isRunning())
        return showTimerEditorMessage(page, u"Düzenlenecek çalışan bir kronometre yok."_s);
    const QPointer<QWidget> alive(page);
    // The state is captured by value: the editor opens on the timer as it was when asked for, even
    // if the targets arrive later.
    requestProviderValue(container, timerRecordTargetsProvider, [alive, &container, state](
                                                                    const AsyncValue<std::vector<TimerRecordTarget>> &loaded) {
        if (!alive)
            return;
        if (loaded.hasError())
            return showTimerEditorMessage(alive, u"Süre kaydı hedefleri yüklenemedi: "_s + errorText(loaded.error()));
        const std::vector<TimerRecordTarget> &targets = loaded.value();
        // Type and id must both match, since an id alone does not tell a task 12 from a routine
        // 12.
        const auto found = std::ranges::find_if(targets, [&](const TimerRecordTarget &target) {
            return target.type == *state.targetType() && target.id == *state.targetId();
        });
        if (found == targets.end())
            return showTimerEditorMessage(alive, u"Çalışan kronometrenin bağlı öğesi artık düzenlenebilir hedefler arasında değil."_s);
        const auto clock = container.read(focusTimerEnvironmentProvider).clock;
        // The builder takes copies of the list, the found target and the start, because the loaded
        // value is only borrowed for the length of this callback.
        showOrvelDialog<ActiveTimerEditDraft>(
            alive,
            [targets, initial = *found, start = *state.startedAt(), clock](QWidget *root, DialogPop<ActiveTimerEditDraft> pop) {
                return new ActiveTimerEditorDialog(root, targets, initial, start, clock, std::move(pop));
            },
            [alive, &container](std::optional<ActiveTimerEditDraft> draft) {
                // An empty draft means the dialog was left without saving, so the timer stays
                // untouched and no message appears.
                if (!draft || !alive)
                    return;
                // Success is assumed first and overwritten if the update throws, so a single call
                // below reports either outcome.
                QString message = u"Çalışan kronometre güncellendi."_s;
                try {
                    container.controller(focusTimerProvider)->updateActiveTimer(draft->startedAt, draft->target);
                } catch (...) {
                    message = u"Kronometre güncellenemedi: "_s + errorText(std::current_exception());
                }
                // The page is checked once more because the update may set off work that closes
                // it.
                if (alive)
                    showTimerEditorMessage(alive, message);
            },
            {.barrierDismissible = false});
    });
}

} // namespace orvel
