#pragma once

#include "core/platform/method_channel.h"
#include "mobile/stdio/stdio_input_backlog.h"

#include <QByteArray>
#include <cstdio>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <thread>

namespace orvel {

// Plays the native end of a widget channel for a widget host that runs the program as a child
// process and speaks one JSON message a line over its standard input and output:
//   host to program, a call:     {"id": 7, "method": "completeTask", "arguments": {...}}
//   program to host, its answer: {"id": 7, "result": {...}}, {"id": 7, "error": {"code", "message"}}
//                                or {"id": 7, "notImplemented": "<message>"}
//   program to host, a call:     {"id": "program-1", "method": "bridgeReady", "arguments": null},
//                                answered by the host in the same three forms.
// Key order and integers kept apart from doubles survive both ways. A line that is not such a
// message is answered with {"id": <its id or null>, "error": {"code": "invalid_message", ...}},
// and so is a line longer than kMaxLineBytes, read no further than that and never acted on, and
// a line holding an integer beyond 64 bits, which no channel value can carry. What the host
// sent and the program is not done with (lines on their way to the UI thread, calls not yet
// answered) is bounded by kMaxWaitingBytes and kMaxWaitingLines: at the bound the adapter reads
// no further until answers make room. On the UI thread.
class StdioChannelAdapter {
public:
    using WriteLine = std::function<void(const QByteArray &line)>;

    // A widget's messages are a few hundred bytes; a host that sends more is broken or hostile.
    static constexpr std::size_t kMaxLineBytes = 1 << 20;
    static constexpr std::size_t kMaxWaitingBytes = 4 * kMaxLineBytes;
    static constexpr std::size_t kMaxWaitingLines = 64;

    StdioChannelAdapter(std::shared_ptr<MethodChannel> nativeEnd, WriteLine writeLine);
    ~StdioChannelAdapter();
    StdioChannelAdapter(const StdioChannelAdapter &) = delete;
    StdioChannelAdapter &operator=(const StdioChannelAdapter &) = delete;

    // One line the host wrote (without its line end).
    void receiveLine(const QByteArray &line);

    // Reads `input` line by line on a thread of its own, handing each line to receiveLine on the
    // UI thread (one too long is refused, its bytes skipped to its line end) while the bound
    // leaves room; once the input has ended and every call read from it is answered, the event
    // loop quits: the host has let the entry go.
    void readFrom(std::FILE *input);

private:
    // Handles one line; `done` runs once the program is done with it: a call's once it is
    // answered, any other line's at once.
    void _receive(const QByteArray &line, const std::function<void()> &done);
    void _send(const Json &message);
    void _answer(const Json &id, const MethodResult &result);
    void _quitWhenDone();

    std::shared_ptr<MethodChannel> _native;
    WriteLine _writeLine;
    std::map<std::string, MethodReply> _waiting; // the program's calls, by id
    quint64 _nextCall = 0;
    int _unanswered = 0; // the host's calls still waiting for their answers
    bool _inputEnded = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::shared_ptr<StdioInputBacklog> _backlog =
        std::make_shared<StdioInputBacklog>(kMaxWaitingBytes, kMaxWaitingLines);
    std::thread _reader;
};

// Writes one line to standard output and flushes it.
void writeStandardOutputLine(const QByteArray &line);

} // namespace orvel
