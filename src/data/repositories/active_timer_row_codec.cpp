/*
 * Converts a running timer session to its table row and back. Reading goes through restore, which
 * checks the row against the target as it stands now and throws a Refusal at the first failed
 * check; readActiveTimerRow turns that, or another exception, into the unrestorable form that
 * carries the row along. For title, category and platform the stored values win, and the target's
 * present ones fill in only where the row has none. Nothing here writes to the database, so
 * storing or keeping the row is up to the caller.
 */
#include "data/repositories/active_timer_row_codec.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "data/read_models/sqlite_timer_target_resolver.h"
#include "domain/models/timer_record_type.h"
#include "domain/services/focus_timer_elapsed_policy.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using Policy = FocusTimerElapsedPolicy;

// A check the row failed, with the reason the recovery state shows.
struct Refusal {
    QString reason;
};

const QString kUnsafeRow = u"Aktif kronometre kaydı güvenle okunamadı."_s;

// A column the row lacks reads as NULL, so callers treat both cases alike. The static value gives
// the returned reference something that outlives the call.
const SqlValue &column(const SqlRow &row, const QString &name)
{
    static const SqlValue null;
    return row.contains(name) ? row.value(name) : null;
}

// NULL means no value, but a wrong type throws FormatError instead of a Refusal, so the reading
// ends with the general kUnsafeRow reason rather than a specific one.
std::optional<qint64> optionalIntegerField(const SqlRow &row, const QString &name)
{
    const SqlValue &value = column(row, name);
    if (value.isNull())
        return std::nullopt;
    if (!value.isInteger())
        throw FormatError(u"Expected an integer timer snapshot field."_s);
    return value.toInteger();
}

std::optional<double> storedNumber(const SqlValue &value)
{
    if (value.isInteger())
        return double(value.toInteger());
    if (value.isReal())
        return value.toReal();
    return std::nullopt;
}

std::optional<Instant> localInstant(const SqlValue &value)
{
    if (!value.isText())
        return std::nullopt;
    const std::optional<Instant> parsed = Instant::tryParse(value.toText());
    return parsed ? std::optional<Instant>(parsed->toLocal()) : std::nullopt;
}

// Every element a JSON object read strictly; any failure gives none.
std::optional<std::vector<CreatorPlatformAttribution>> tryDecodePlatformAttributions(const QString &text)
{
    // A standard exception from the parser or from an element ends here, so one bad element
    // discards the whole list. A valid empty array is different: it returns an empty list, which
    // restore accepts.
    try {
        const Json decoded = parseJson(text);
        if (!decoded.is_array())
            return std::nullopt;
        std::vector<CreatorPlatformAttribution> attributions;
        for (const Json &element : decoded) {
            if (!element.is_object())
                return std::nullopt;
            attributions.push_back(CreatorPlatformAttribution::fromJson(element));
        }
        return attributions;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The order of the checks decides which reason is reported when several things are wrong. `now` is
// used only at the end, to work out the elapsed time.
RestoredActiveTimer restore(SqlConnection &executor, const SqlRow &row, const Instant &now)
{
    const SqlValue &typeValue = column(row, u"target_type"_s);
    const SqlValue &idValue = column(row, u"target_id"_s);
    const SqlValue &startValue = column(row, u"started_at"_s);
    const Refusal identity{u"Aktif kronometre kaydının kimliği veya başlangıç zamanı okunamadı."_s};
    const std::optional<TimerTargetType> kind =
        typeValue.isText() ? fromCode<TimerTargetType>(typeValue.toText()) : std::nullopt;
    if (!kind || !idValue.isInteger() || !startValue.isText())
        throw identity;
    const std::optional<Instant> startedAt = localInstant(startValue);
    if (!startedAt)
        throw identity;
    const qint64 targetId = idValue.toInteger();

    // The resolver returns open targets only, so a task completed or archived since the start ends
    // the restore here.
    const std::optional<TimerRecordTarget> target = SqliteTimerTargetResolver().resolve(executor, targetId, *kind);
    if (!target)
        throw Refusal{u"Bağlı öğe artık açık ve kullanılabilir bir kronometre hedefi değil."_s};

    // An idea or a to-do block must still belong to the idea stored with the timer: stored 4
    // against a present 7 is refused, and so is a missing id on either side. For the other kinds a
    // stored idea id is itself a mismatch.
    const std::optional<qint64> storedIdeaId = optionalIntegerField(row, u"creator_idea_id"_s);
    const bool ideaKind = *kind == TimerTargetType::creatorIdea || *kind == TimerTargetType::creatorTask;
    if (ideaKind ? !(target->ideaId && storedIdeaId && *target->ideaId == *storedIdeaId) : storedIdeaId.has_value())
        throw Refusal{u"Creator hedefinin kayıtlı üst öğesi mevcut ilişkiyle eşleşmiyor."_s};

    const std::optional<qint64> storedCategory = optionalIntegerField(row, u"category_id_at_start"_s);
    const std::optional<qint64> storedPlatform = optionalIntegerField(row, u"platform_id_at_start"_s);
    // The stored category wins even if the target has moved to another one since. Without it, a
    // category timer takes its own id and the rest take the target's present category, which may
    // be none.
    std::optional<qint64> categoryAtStart = storedCategory;
    if (!categoryAtStart)
        categoryAtStart = *kind == TimerTargetType::category ? std::optional<qint64>(targetId) : target->categoryId;
    if (*kind == TimerTargetType::creatorPlatform && storedPlatform && *storedPlatform != targetId)
        throw Refusal{u"Creator platformının kayıtlı başlangıç hedefi eşleşmiyor."_s};
    std::optional<qint64> platformAtStart = storedPlatform;
    // Only tasks and platforms can fill a missing platform; for the remaining kinds it stays
    // empty.
    if (!platformAtStart) {
        if (*kind == TimerTargetType::task)
            platformAtStart = target->platformId;
        else if (*kind == TimerTargetType::creatorPlatform)
            platformAtStart = targetId;
    }

    const std::optional<double> storedElapsed = storedNumber(column(row, u"elapsed_seconds"_s));
    if (!storedElapsed || !std::isfinite(*storedElapsed))
        throw Refusal{u"Aktif kronometrenin kaydedilmiş süresi okunamadı."_s};
    const std::chrono::microseconds elapsed = Policy::normalizeStoredElapsed(storedElapsed);

    const std::optional<Instant> lastObservedAt = localInstant(column(row, u"last_observed_at"_s));
    if (!lastObservedAt)
        throw Refusal{u"Aktif kronometrenin son gözlem zamanı okunamadı."_s};

    const SqlValue &titleValue = column(row, u"target_title_snapshot"_s);
    if (!titleValue.isNull() && !titleValue.isText())
        throw Refusal{u"Aktif kronometrenin hedef başlığı okunamadı."_s};
    // A missing or blank snapshot title falls back to the target's present title; any other is
    // kept exactly as stored.
    const QString title = titleValue.isNull() || isBlank(titleValue.toText()) ? target->title : titleValue.toText();

    const SqlValue &ideaTitleValue = column(row, u"creator_idea_title_snapshot"_s);
    if (!ideaTitleValue.isNull() && !ideaTitleValue.isText())
        throw Refusal{u"Aktif kronometrenin Creator başlığı okunamadı."_s};

    const SqlValue &attributionsValue = column(row, u"creator_platform_attributions"_s);
    std::optional<std::vector<CreatorPlatformAttribution>> attributions =
        attributionsValue.isText() ? tryDecodePlatformAttributions(attributionsValue.toText()) : std::nullopt;
    if (!attributions)
        throw Refusal{u"Aktif kronometrenin platform snapshot’ı okunamadı."_s};
    // A platform timer may credit only its own platform, so a single foreign id refuses the row.
    // An empty list gets one entry for the target itself, so the list of a restored platform timer
    // is never empty.
    if (*kind == TimerTargetType::creatorPlatform) {
        for (const CreatorPlatformAttribution &attribution : *attributions) {
            if (attribution.platformId() != targetId)
                throw Refusal{u"Aktif kronometrenin platform snapshot’ı hedefle eşleşmiyor."_s};
        }
        if (attributions->empty())
            attributions->emplace_back(targetId, target->title, 3, 0);
    }

    return RestoredActiveTimer{
        .kind = *kind,
        .targetId = targetId,
        .targetTitle = title,
        .startedAtText = startValue.toText(),
        .startedAt = *startedAt,
        .lastObservedAt = *lastObservedAt,
        .elapsed = Policy::recoverElapsed(*lastObservedAt, elapsed, now),
        .values = {.creatorIdeaId = ideaKind ? target->ideaId : std::nullopt,
                   .categoryIdAtStart = categoryAtStart,
                   .platformIdAtStart = platformAtStart,
                   .creatorIdeaTitleSnapshot =
                       ideaTitleValue.isNull() ? std::nullopt : std::optional(ideaTitleValue.toText()),
                   .creatorPlatformAttributions = std::move(*attributions)},
    };
}

} // namespace

SqlRow activeTimerRow(const ActiveTimerRowFields &fields)
{
    return {
        {u"id"_s, 1},
        {u"target_type"_s, toCode(fields.kind)},
        {u"target_id"_s, fields.targetId},
        {u"started_at"_s, fields.startedAtText},
        {u"category_id_at_start"_s, fields.values.categoryIdAtStart},
        {u"platform_id_at_start"_s, fields.values.platformIdAtStart},
        {u"creator_idea_id"_s, fields.values.creatorIdeaId},
        {u"target_title_snapshot"_s, fields.targetTitle},
        {u"creator_idea_title_snapshot"_s, fields.values.creatorIdeaTitleSnapshot},
        {u"creator_platform_attributions"_s,
         encodeCreatorPlatformAttributions(fields.values.creatorPlatformAttributions)},
        {u"elapsed_seconds"_s, fields.elapsedSeconds},
        {u"last_observed_at"_s, fields.lastObservedAtText},
    };
}

// A Refusal keeps its own reason; anything else, such as a FormatError from an integer field, gets
// the general one.
ActiveTimerRowReading readActiveTimerRow(SqlConnection &executor, const SqlRow &row, const Instant &now)
{
    try {
        return restore(executor, row, now);
    } catch (const Refusal &refusal) {
        return unrestorableActiveTimer(row, refusal.reason);
    } catch (...) {
        return unrestorableActiveTimer(row, kUnsafeRow);
    }
}

UnrestorableActiveTimer unrestorableActiveTimer(const SqlRow &row, const QString &reason)
{
    const SqlValue &title = column(row, u"target_title_snapshot"_s);
    const std::optional<double> stored = storedNumber(column(row, u"elapsed_seconds"_s));
    return UnrestorableActiveTimer{
        .row = row,
        .recovery = FocusTimerRecoveryState{
            .message = reason + u" Kayıt silinmedi veya başka bir hedefle ezilmedi."_s,
            .targetTitleSnapshot =
                title.isText() && !isBlank(title.toText()) ? title.toText() : u"Korunan kronometre"_s,
            .elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                stored ? Policy::normalizeStoredElapsed(stored) : std::chrono::microseconds(0)),
            .startedAt = localInstant(column(row, u"started_at"_s)),
        },
    };
}

} // namespace orvel
