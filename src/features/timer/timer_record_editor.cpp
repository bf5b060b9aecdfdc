/*
 * Runs the adding or correcting of a time record as a chain of callbacks: the targets load, the
 * editor returns a draft, overlapping records are looked up, a question follows if there are some,
 * and a command saves. The steps share one EditorFlow, which each callback keeps alive through its
 * shared pointer. An outcome on the way, be it success, failure or cancelling, goes to finish(),
 * which reports it and runs the caller's callback. Once the page is destroyed the chain stops
 * without either.
 */
#include "features/timer/timer_record_editor.h"

#include "application/timer_history/timer_history_commands.h"
#include "features/shared/texts/error_text.h"
#include "features/shared/provider_request.h"
#include "features/timer/timer_question.h"
#include "features/timer/timer_record_editor_dialog.h"
#include "providers/command_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/timer_history_read_model_providers.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QPointer>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr std::chrono::milliseconds kTimerEditorMessageDuration = 4000ms;

// An existing record's own target wins over any preference. A preference with only one half given
// counts as none and yields the first target, so `targets` must not be empty. The result is empty
// when the wanted target isn't in the list.
std::optional<TimerRecordTarget> initialTarget(const std::vector<TimerRecordTarget> &targets,
                                               const TimerRecordEditorRequest &request)
{
    const auto first = [&](TimerRecordType type, qint64 id) -> std::optional<TimerRecordTarget> {
        const auto found = std::ranges::find_if(
            targets, [&](const TimerRecordTarget &target) { return target.type == type && target.id == id; });
        return found == targets.end() ? std::nullopt : std::optional(*found);
    };
    if (request.existing)
        return first(request.existing->recordType(), request.existing->targetId());
    if (!request.preferredType || !request.preferredId)
        return targets.front();
    return first(*request.preferredType, *request.preferredId);
}

// What the steps share while they wait for answers. The container is held as a plain pointer, so
// it must outlive the flow.
struct EditorFlow {
    // Becomes null when the page is destroyed, which is how the later steps notice it.
    QPointer<QWidget> page;
    const ProviderContainer *container;
    TimerRecordEditorRequest request;
    std::function<void()> ended;

    void finish(const std::optional<QString> &message) const
    {
        if (!page)
            return;
        // No message means the user backed out: the snack bar stays as it is, but `ended` still
        // runs.
        if (message)
            showTimerEditorMessage(page, *message);
        if (ended)
            ended();
    }
};

void save(const std::shared_ptr<EditorFlow> &flow, const TimerRecordDraft &draft)
{
    const auto commands = flow->container->read(timerHistoryCommandsProvider);
    const auto &existing = flow->request.existing;
    // Whether a record exists picks the command: replace for a correction, create for a new one. A
    // failure ends the flow too, with its reason in the message; the editor isn't opened again.
    const std::optional<QString> failure = existing ? commandFailureMessage(commands->replace(*existing, draft))
                                                    : commandFailureMessage(commands->create(draft));
    flow->finish(failure              ? u"Kayıt tamamlanamadı: "_s + *failure
                 : existing.has_value() ? u"Süre kaydı güncellendi."_s
                                        : u"Süre kaydı eklendi."_s);
}

void checkOverlaps(const std::shared_ptr<EditorFlow> &flow, const TimerRecordDraft &draft)
{
    // The record being corrected is left out of the search, as it would otherwise clash with
    // itself: moving 10:00-10:30 to 10:10-10:40 would meet its own old span.
    const TimerHistoryOverlapQuery query{
        .startedAt = draft.startedAt,
        .endedAt = draft.endedAt,
        .excludingIdentity = flow->request.existing ? std::optional(flow->request.existing->identity()) : std::nullopt};
    requestProviderValue(*flow->container, timerHistoryOverlapsProvider(query),
                         [flow, draft](const AsyncValue<std::vector<TimerHistoryEntry>> &overlaps) {
                             if (!flow->page)
                                 return;
                             // When the check fails nothing is saved, since the user could not be
                             // asked about overlaps.
                             if (overlaps.hasError())
                                 return flow->finish(u"Çakışan süre kayıtları denetlenemedi: "_s
                                                     + errorText(overlaps.error()));
                             if (overlaps.value().empty())
                                 return save(flow, draft);
                             const QString question = u"Bu zaman aralığı %1 kayıtla çakışıyor. Yine de kaydedilsin mi?"_s
                                                          .arg(overlaps.value().size());
                             // A no drops the draft and ends the flow without a message.
                             askTimerQuestion(flow->page, u"timer-record-overlap"_s, u"Çakışan süre kaydı"_s, question,
                                              u"Yine de kaydet"_s, [flow, draft](bool yes) {
                                 if (yes)
                                     save(flow, draft);
                                 else
                                     flow->finish(std::nullopt);
                             });
                         });
}

void openEditor(const std::shared_ptr<EditorFlow> &flow, const std::vector<TimerRecordTarget> &targets)
{
    // Has to come before initialTarget(), which may take the front of the list.
    if (targets.empty())
        return flow->finish(u"Süre bağlanabilecek bir görev, rutin, kategori veya platform yok."_s);
    const std::optional<TimerRecordTarget> initial = initialTarget(targets, flow->request);
    // Stopping here matters: the dialog takes the first target when it gets none, which would
    // quietly move an existing record to another item.
    if (!initial)
        return flow->finish(flow->request.existing
                                ? u"Bu kaydın bağlı öğesi artık kullanılabilir değil. Kayıt başka bir öğeye taşınmadı."_s
                                : u"Bu platform artık kullanılabilir bir kronometre hedefi değil."_s);
    // The moment is read once, so a new record's start and end derive from the same instant; the
    // clock itself goes along for the date fields.
    const auto clock = flow->container->read(focusTimerEnvironmentProvider).clock;
    const Instant now = clock();
    showOrvelDialog<TimerRecordDraft>(
        flow->page,
        [targets, initial, existing = flow->request.existing, now, clock](QWidget *root, DialogPop<TimerRecordDraft> pop) {
            return new TimerRecordEditorDialog(root, targets, initial, existing, now, clock, std::move(pop));
        },
        [flow](std::optional<TimerRecordDraft> draft) {
            // A dialog closed without a draft ends the flow silently.
            if (!draft)
                return flow->finish(std::nullopt);
            checkOverlaps(flow, *draft);
        },
        {.barrierDismissible = false});
}

} // namespace

void showTimerEditorMessage(QWidget *page, const QString &text)
{
    SnackBarOverlay::of(page).replaceMessage(text, kTimerEditorMessageDuration);
}

void showTimerRecordEditor(QWidget *page, const ProviderContainer &container, TimerRecordEditorRequest request,
                           std::function<void()> ended)
{
    // The request and callback move into shared storage because the targets may arrive after this
    // function has returned.
    const auto flow = std::make_shared<EditorFlow>(EditorFlow{page, &container, std::move(request), std::move(ended)});
    requestProviderValue(container, timerRecordTargetsProvider,
                         [flow](const AsyncValue<std::vector<TimerRecordTarget>> &targets) {
                             if (!flow->page)
                                 return;
                             if (targets.hasError())
                                 return flow->finish(u"Süre kaydı hedefleri yüklenemedi: "_s
                                                     + errorText(targets.error()));
                             openEditor(flow, targets.value());
                         });
}

void showCreatorPlatformManualTimerEditor(QWidget *page, const ProviderContainer &container, qint64 platformId,
                                          std::function<void()> ended)
{
    // Both halves of the preference are given, so a platform missing from the targets ends with a
    // message instead of falling back to another target.
    showTimerRecordEditor(page, container,
                          {.preferredType = TimerRecordType::creatorPlatform, .preferredId = platformId},
                          std::move(ended));
}

} // namespace orvel
