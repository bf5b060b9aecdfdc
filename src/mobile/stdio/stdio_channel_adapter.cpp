/*
 * Translates between a method channel and a stream of JSON lines, in both directions. A line from
 * the host goes through _receive, which either invokes the channel and answers later under the
 * host's own id, or hands an answer to the reply kept in _waiting. The reader thread only cuts the
 * input into lines and posts them to the UI thread, where they are parsed and acted on. Backlog
 * room taken on the reader thread is given back by the `done` callback that travels with the line.
 */
#include "mobile/stdio/stdio_channel_adapter.h"

#include "core/errors/errors.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QScopeGuard>
#include <string>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

Json resultMessage(const Json &id, const MethodResult &result)
{
    Json message = {{"id", id}};
    switch (result.kind) {
    case MethodResult::Kind::success:
        message["result"] = result.value;
        break;
    case MethodResult::Kind::error:
        message["error"] = {{"code", jsonString(result.code)}, {"message", jsonString(result.message)}};
        break;
    case MethodResult::Kind::notImplemented:
        message["notImplemented"] = jsonString(result.message);
        break;
    }
    return message;
}

// The answer a message carries, or none when it carries none of the three.
std::optional<MethodResult> resultOf(const Json &message)
{
    // Only the key has to be there, so {"id": "program-1", "result": null} is a success with a
    // null value. "result" wins over the other two when several are present.
    if (const auto found = message.find("result"); found != message.end())
        return MethodResult::success(*found);
    if (const auto found = message.find("error"); found != message.end() && found->is_object())
        return MethodResult::error(jsonText(found->value("code", std::string())),
                                   jsonText(found->value("message", std::string())));
    if (const auto found = message.find("notImplemented"); found != message.end() && found->is_string())
        return MethodResult::notImplemented(jsonText(found->get<std::string>()));
    return std::nullopt;
}

} // namespace

StdioChannelAdapter::StdioChannelAdapter(std::shared_ptr<MethodChannel> nativeEnd, WriteLine writeLine)
    : _native(std::move(nativeEnd)), _writeLine(std::move(writeLine))
{
    _native->setMethodCallHandler([this](const MethodCall &call) {
        // Counting up first gives program-1, program-2 and so on; no id is used twice, so a late
        // answer cannot reach another call's reply.
        const std::string id = "program-" + std::to_string(++_nextCall);
        if (call.reply)
            _waiting.emplace(id, call.reply);
        _send({{"id", id}, {"method", jsonString(call.method)}, {"arguments", call.arguments}});
    });
}

StdioChannelAdapter::~StdioChannelAdapter()
{
    // The handler captures `this`, so it is removed first. Lambdas already posted hold their own
    // share of the flag and do nothing to the adapter once it is false; closing the backlog ends a
    // reader blocked in admit.
    _native->setMethodCallHandler({});
    *_alive = false;
    _backlog->close();
    // The reader may be waiting for a line that never comes; it ends with the process.
    if (_reader.joinable())
        _reader.detach();
}

void StdioChannelAdapter::receiveLine(const QByteArray &line) { _receive(line, {}); }

void StdioChannelAdapter::_receive(const QByteArray &line, const std::function<void()> &done)
{
    // Gives the line's room back on every early return below. Only a host call dismisses it, since
    // its room stays taken until the answer comes.
    auto doneNow = qScopeGuard([&] {
        if (done)
            done();
    });
    Json message;
    try {
        message = parseJsonUtf8(line.toStdString(), JsonWideIntegers::refused);
    } catch (const FormatError &error) {
        // A line that does not parse has no readable id, hence the null.
        _answer(nullptr, MethodResult::error(u"invalid_message"_s, error.message()));
        return;
    }
    const Json id = message.is_object() ? message.value("id", Json()) : Json();
    const auto method = message.is_object() ? message.find("method") : message.end();
    if (method != message.end() && method->is_string() && (id.is_string() || id.is_number_integer())) {
        doneNow.dismiss();
        // Counted before the call goes out, so the count would hold even if the answer came before
        // invokeMethod returned.
        ++_unanswered;
        _native->invokeMethod(jsonText(method->get<std::string>()), message.value("arguments", Json()),
                              [this, alive = _alive, id, done](const MethodResult &result) {
                                  // Runs ahead of the alive check: the room must be given back
                                  // even when the adapter is gone, and `done` needs only the
                                  // shared backlog.
                                  if (done)
                                      done();
                                  if (!*alive)
                                      return;
                                  // Written before the count drops, so the last answer is out
                                  // before the loop is told to quit.
                                  _answer(id, result);
                                  --_unanswered;
                                  _quitWhenDone();
                              });
        return;
    }
    if (id.is_string()) {
        const auto waiting = _waiting.find(id.get<std::string>());
        const auto result = resultOf(message);
        if (waiting != _waiting.end() && result) {
            // Copied and erased before it runs: the reply may start new calls that change
            // _waiting, and a second answer with this id finds nothing.
            const MethodReply reply = waiting->second;
            _waiting.erase(waiting);
            reply(*result);
            return;
        }
    }
    _answer(id, MethodResult::error(u"invalid_message"_s, u"Neither a call nor the answer to a call of the program."_s));
}

void StdioChannelAdapter::readFrom(std::FILE *input)
{
    QObject *const uiThread = QCoreApplication::instance();
    _reader = std::thread([this, input, uiThread, alive = _alive, backlog = _backlog] {
        std::string line;
        bool tooLong = false;
        for (int c = std::fgetc(input);; c = std::fgetc(input)) {
            if (c != EOF && c != '\n') {
                // A line of exactly 1048576 bytes is still accepted. Bytes beyond that are dropped
                // but read on to the line end, so the next line starts at its own first byte.
                if (line.size() < kMaxLineBytes)
                    line.push_back(char(c));
                else
                    tooLong = true;
                continue;
            }
            // A refusal takes room too: its answer waits on the UI thread like any other.
            const std::size_t bytes = tooLong ? 0 : line.size();
            // An empty line takes no room and posts nothing. A false admit means the adapter is
            // going away, so the thread ends without reporting the end of input.
            if ((tooLong || !line.empty()) && !backlog->admit(bytes))
                return;
            const auto done = [backlog, bytes] { backlog->release(bytes); };
            if (tooLong) {
                QMetaObject::invokeMethod(uiThread, [this, alive, done] {
                    done();
                    if (*alive)
                        _answer(nullptr, MethodResult::error(u"invalid_message"_s,
                                                             u"The line is longer than %1 bytes."_s.arg(kMaxLineBytes)));
                });
            } else if (!line.empty()) {
                QMetaObject::invokeMethod(uiThread, [this, alive, done, text = QByteArray::fromStdString(line)] {
                    if (*alive)
                        _receive(text, done);
                    else
                        done();
                });
            }
            line.clear();
            tooLong = false;
            // Tested only after the line was handed on, so a last line without a line end still
            // counts.
            if (c == EOF)
                break;
        }
        // Posted to the same object after all the lines, so it runs once each of them has been
        // received.
        QMetaObject::invokeMethod(uiThread, [this, alive] {
            if (!*alive)
                return;
            _inputEnded = true;
            _quitWhenDone();
        });
    });
}

void StdioChannelAdapter::_quitWhenDone()
{
    // Checked both at the end of input and after each answer, because either may come last.
    if (_inputEnded && _unanswered == 0)
        QCoreApplication::quit();
}

void StdioChannelAdapter::_send(const Json &message) { _writeLine(QByteArray::fromStdString(writeJsonUtf8(message))); }

void StdioChannelAdapter::_answer(const Json &id, const MethodResult &result) { _send(resultMessage(id, result)); }

void writeStandardOutputLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Output to a pipe is buffered in blocks; without the flush the host could wait for an answer
    // that is still in the buffer.
    std::fflush(stdout);
}

} // namespace orvel
