/*
 * Answers the native side's quick-task calls: starting a session, listing what a task can be
 * assigned to, creating the task and shutting down. The channel handler only queues a call; the
 * queue passes it to _dispatch and then ends it on _database, so a handler that needs data opens
 * the database itself. "ready" has to come first, since "options" and "create" are checked against
 * the session it stores. Refusals such as a stale session travel as successful channel results
 * whose JSON tells what went wrong.
 */
#include "mobile/quick_task/widget_quick_task_bridge.h"

#include "core/errors/errors.h"
#include "mobile/channel/awaited_provider.h"
#include "core/platform/channel_values.h"
#include "providers/command_providers.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "services/diagnostics/local_diagnostics.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kCreateFailed = u"Görev eklenemedi. Yeniden deneyin."_s;

Json textOrNull(const std::optional<QString> &text) { return text ? Json(jsonString(*text)) : Json(nullptr); }

// A refusal: {"sessionId", "requestId" (only when there is one), "created": false, "code",
// "message"}; the ids are the given ones, else what the arguments hold.
Json failure(const Json &arguments, const QString &code, const std::optional<QString> &sessionId = std::nullopt,
             const std::optional<QString> &requestId = std::nullopt)
{
    // The raw value is echoed whatever its JSON type, so a refusal can be matched even to an id
    // that was not accepted.
    const Json *rawSession = channelEntry(arguments, "sessionId");
    Json answer = {{"sessionId", sessionId ? textOrNull(sessionId) : (rawSession ? *rawSession : Json(nullptr))}};
    if (requestId)
        answer["requestId"] = jsonString(*requestId);
    else if (hasNonNull(arguments, "requestId"))
        answer["requestId"] = *channelEntry(arguments, "requestId");
    answer["created"] = false;
    answer["code"] = jsonString(code);
    answer["message"] = code == u"stale_session"_s ? "Bu hızlı görev oturumu artık etkin değil."
                                                    : "Hızlı görev isteği doğrulanamadı.";
    return answer;
}

// The arguments' entries with text keys; anything but a map is an empty map.
Json mapArguments(const Json &arguments) { return arguments.is_object() ? arguments : Json::object(); }

// An unset id counts as 0 and fails. A blank name bars a platform below but not a category.
bool isUsable(const Category &category) { return category.id().value_or(0) > 0 && !category.isDeleted(); }
bool isUsable(const CreatorPlatform &platform)
{
    return platform.id().value_or(0) >= 1 && !platform.name().trimmed().isEmpty();
}

} // namespace

WidgetQuickTaskBridge::WidgetQuickTaskBridge(std::shared_ptr<MethodChannel> channel, Options options)
    : _channel(std::move(channel)),
      _diagnostics(options.diagnostics ? *options.diagnostics : LocalDiagnostics::instance()),
      _database(std::move(options.databaseFactory), u"widget-quick-task"_s,
                u"Quick-task database owner yayımlanmadı."_s, std::move(options.bindings)),
      _calls([this](const MethodCall &call) { return _dispatch(call); },
             [this](bool anotherWaits) { _database.endCall(anotherWaits); })
{
}

// The handler captures this, and the shared channel may outlive the bridge.
WidgetQuickTaskBridge::~WidgetQuickTaskBridge() { _channel->setMethodCallHandler({}); }

void WidgetQuickTaskBridge::start()
{
    // A second start does nothing until a completed "shutdown" has cleared the flag.
    if (std::exchange(_started, true))
        return;
    // Set before "bridgeReady", so a call sent in answer to it is already queued.
    _channel->setMethodCallHandler([this](const MethodCall &call) { _calls.enqueue(call); });
    try {
        _channel->invokeMethod(u"bridgeReady"_s);
    } catch (const std::exception &) {
        // The native side learns of the bridge from its first answer as well.
    }
}

MethodResult WidgetQuickTaskBridge::_dispatch(const MethodCall &call)
{
    using Handler = Json (WidgetQuickTaskBridge::*)(const Json &);
    Handler handler = nullptr;
    if (call.method == u"ready"_s)
        handler = &WidgetQuickTaskBridge::_ready;
    else if (call.method == u"options"_s)
        handler = &WidgetQuickTaskBridge::_options;
    else if (call.method == u"create"_s)
        handler = &WidgetQuickTaskBridge::_create;
    else if (call.method == u"shutdown"_s)
        handler = &WidgetQuickTaskBridge::_shutdown;
    else
        return MethodResult::notImplemented(u"Unknown quick-task method: "_s + call.method);
    // Handlers can rely on getting a JSON object, even an empty one. An exception that leaves a
    // handler becomes the queue's error answer to this call.
    return MethodResult::success((this->*handler)(mapArguments(call.arguments)));
}

Json WidgetQuickTaskBridge::_ready(const Json &arguments)
{
    const auto sessionId = nonEmptyText(channelEntry(arguments, "sessionId"));
    if (!sessionId)
        return failure(arguments, u"invalid_session"_s);
    // Stored before the opening is tried, so after a failure the session is still current and a
    // later "options" or "create" tries to open again.
    _session = sessionId;
    // Both flags have to be cleared first, because _openDatabase throws while either is set. This
    // is also how a bridge left closing by a failed release becomes usable again.
    _closed = false;
    _closing = false;
    try {
        // Shows only that the database can be opened: when no other call waits, it is closed again
        // as this call ends.
        _openDatabase();
    } catch (...) {
        _record(u"widget-quick-task-database-bootstrap"_s, std::current_exception());
        return {{"sessionId", jsonString(*sessionId)}, {"ready", false}, {"message", "Orvel verileri açılamadı. Görev eklenmedi."}};
    }
    return {{"sessionId", jsonString(*sessionId)}, {"ready", true}};
}

Json WidgetQuickTaskBridge::_options(const Json &arguments)
{
    const auto sessionId = nonEmptyText(channelEntry(arguments, "sessionId"));
    if (!_isCurrentSession(sessionId))
        return failure(arguments, u"stale_session"_s);
    try {
        ProviderContainer &container = _openDatabase();
        // An error of either provider is rethrown here and lands in the catch below, so one failed
        // list empties both in the answer.
        const auto categories = awaitProvider(container, allCategoriesProvider);
        const auto platforms = awaitProvider(container, creatorPlatformsProvider);
        Json categoryList = Json::array();
        for (const Category &category : *categories) {
            if (isUsable(category))
                categoryList.push_back({{"id", *category.id()},
                                        {"name", jsonString(category.name().trimmed())},
                                        {"parentId", category.parentId() ? Json(*category.parentId()) : Json(nullptr)},
                                        {"sortOrder", double(category.sortOrder())}});
        }
        Json platformList = Json::array();
        for (const CreatorPlatform &platform : *platforms) {
            if (isUsable(platform))
                platformList.push_back({{"id", *platform.id()}, {"name", jsonString(platform.name().trimmed())}});
        }
        return {{"sessionId", jsonString(*sessionId)}, {"categories", categoryList}, {"platforms", platformList}};
    } catch (...) {
        _record(u"widget-quick-task-options"_s, std::current_exception());
        return {{"sessionId", jsonString(*sessionId)},
                {"categories", Json::array()},
                {"platforms", Json::array()},
                {"message", "Atamalar yüklenemedi."}};
    }
}

Json WidgetQuickTaskBridge::_create(const Json &arguments)
{
    const auto sessionId = nonEmptyText(channelEntry(arguments, "sessionId"));
    const auto requestId = nonEmptyText(channelEntry(arguments, "requestId"));
    if (!_isCurrentSession(sessionId))
        return failure(arguments, u"stale_session"_s);
    if (!requestId)
        return failure(arguments, u"invalid_request"_s);
    // The separator keeps the pair "ab", "c" apart from "a", "bc". The session belongs in the key
    // because a new "ready" does not clear _completed.
    const QString key = *sessionId + QChar(u'\0') + *requestId;
    // A repeated request gets the stored answer and creates no second task: "s1" with "r7" sent
    // twice makes one task, and both answers are the same.
    if (const auto done = _completed.find(key); done != _completed.end())
        return done->second;
    Json answer = _createOnce(arguments, *sessionId, *requestId);
    // Only a creation that created a task is kept, so a failed request may be sent again.
    if (answer.value("created", false))
        _completed.emplace(key, answer);
    return answer;
}

// Checks the arguments, then the assignment against the database, and only then runs the command,
// so a refused request writes nothing. Refusals carry a code; an exception is recorded and
// answered with the general message and no code.
Json WidgetQuickTaskBridge::_createOnce(const Json &arguments, const QString &sessionId, const QString &requestId)
{
    const Json ids = {{"sessionId", jsonString(sessionId)}, {"requestId", jsonString(requestId)}};
    try {
        ProviderContainer &container = _openDatabase();
        // A missing title goes on as empty text; judging it is left to the command.
        const QString title = nonEmptyText(channelEntry(arguments, "title")).value_or(QString());
        const auto plannedDate = parseDateOnly(channelEntry(arguments, "plannedDate"));
        const auto categoryId = positiveId(channelEntry(arguments, "categoryId"));
        const auto platformId = positiveId(channelEntry(arguments, "platformId"));
        // An id that is present but not accepted is refused, so a bad value never turns silently
        // into an unassigned task. Null or absent ids are fine and mean no assignment.
        if ((hasNonNull(arguments, "categoryId") && !categoryId) || (hasNonNull(arguments, "platformId") && !platformId)
            || (categoryId && platformId))
            return failure(arguments, u"invalid_assignment"_s, sessionId, requestId);
        // As with the ids, a date that cannot be parsed is refused instead of being dropped.
        if (hasNonNull(arguments, "plannedDate") && !plannedDate)
            return failure(arguments, u"invalid_date"_s, sessionId, requestId);

        // The lists the native screen chose from may be out of date: ask the database again.
        container.invalidate(allCategoriesProvider);
        container.invalidate(creatorPlatformsProvider);
        // Waiting turns the event loop, so new calls may arrive here; they stay in the queue, and
        // the session cannot change under this request.
        const auto categories = awaitProvider(container, allCategoriesProvider);
        const auto platforms = awaitProvider(container, creatorPlatformsProvider);
        // Without a selected category the left side is false and the list is not searched. A
        // category deleted since it was offered counts as gone.
        const bool categoryGone = categoryId && std::ranges::none_of(*categories, [&](const Category &category) {
                                      return category.id() == categoryId && !category.isDeleted();
                                  });
        const bool platformGone = platformId && std::ranges::none_of(*platforms, [&](const CreatorPlatform &platform) {
                                      return platform.id() == platformId;
                                  });
        if (categoryGone || platformGone)
            return failure(arguments, u"stale_assignment"_s, sessionId, requestId);

        const CommandResult<Task> result = container.read(taskCommandsProvider)->createRoot(
            title, {.categoryId = categoryId, .platformId = platformId, .plannedDate = plannedDate});
        Json answer = ids;
        const auto failed = result.failure();
        answer["created"] = !failed;
        if (!failed)
            return answer;
        // Only repository failures are recorded here. One without an exception of its own is
        // recorded as a state error carrying its code.
        if (failed->kind == ApplicationFailureKind::repository)
            _record(u"widget-quick-task-command"_s,
                    failed->error ? failed->error : std::make_exception_ptr(StateError(failed->code)));
        answer["code"] = jsonString(failed->code);
        // A validation message is passed on for the user to see; other kinds get the general text,
        // and their code still tells them apart.
        answer["message"] = jsonString(failed->kind == ApplicationFailureKind::validation ? failed->message : kCreateFailed);
        return answer;
    } catch (...) {
        _record(u"widget-quick-task-create"_s, std::current_exception());
        Json answer = ids;
        answer["created"] = false;
        answer["message"] = jsonString(kCreateFailed);
        return answer;
    }
}

Json WidgetQuickTaskBridge::_shutdown(const Json &arguments)
{
    const auto sessionId = nonEmptyText(channelEntry(arguments, "sessionId"));
    // Only a different id is refused: a "shutdown" without an id, or one while no session is
    // stored, goes through.
    if (sessionId && _session && sessionId != _session)
        return failure(arguments, u"stale_session"_s);
    if (!_closed) {
        // Set before the release, so if that throws, "options" and "create" are refused until
        // another "ready" or a "shutdown" that succeeds.
        _closing = true;
        // A failed release leaves the bridge closing with its handler, for a later "shutdown".
        _database.release();
        _closed = true;
        // Reached only after a successful release. Clearing the handler and _started together lets
        // start() attach the bridge again, and forgetting the completed answers means an old
        // request id would then create a new task.
        _channel->setMethodCallHandler({});
        _started = false;
        _session.reset();
        _completed.clear();
    }
    return {{"sessionId", textOrNull(sessionId)}, {"closed", true}};
}

bool WidgetQuickTaskBridge::_isCurrentSession(const std::optional<QString> &sessionId) const
{
    // The id is tested first because two empty optionals compare equal, which would let a call
    // without an id pass while no session is stored.
    return sessionId && !_closed && !_closing && sessionId == _session;
}

ProviderContainer &WidgetQuickTaskBridge::_openDatabase()
{
    // Keeps a handler from reopening the database once a shutdown has begun; callers turn the
    // error into their own failure answer.
    if (_closing || _closed)
        throw StateError(u"Quick-task bridge kapatıldı."_s);
    return _database.open();
}

void WidgetQuickTaskBridge::_record(const QString &tag, const std::exception_ptr &error)
{
    _diagnostics.record(tag, error);
}

} // namespace orvel
