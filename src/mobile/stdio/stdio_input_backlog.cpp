/*
 * Counts the bytes and lines in hand under one mutex; admit blocks on the condition until release
 * makes room or close ends the waiting.
 */
#include "mobile/stdio/stdio_input_backlog.h"

namespace orvel {

StdioInputBacklog::StdioInputBacklog(std::size_t maxBytes, std::size_t maxLines)
    : _maxBytes(maxBytes), _maxLines(maxLines)
{
}

bool StdioInputBacklog::admit(std::size_t bytes)
{
    std::unique_lock guard(_mutex);
    _roomMade.wait(guard, [&] {
        return _closed || _lines == 0 || (_lines < _maxLines && _bytes + bytes <= _maxBytes);
    });
    // Closing wins over free room: nothing is counted, so the caller has nothing to release.
    if (_closed)
        return false;
    _bytes += bytes;
    ++_lines;
    return true;
}

void StdioInputBacklog::release(std::size_t bytes)
{
    {
        const std::lock_guard guard(_mutex);
        _bytes -= bytes;
        --_lines;
    }
    _roomMade.notify_all();
}

void StdioInputBacklog::close()
{
    {
        const std::lock_guard guard(_mutex);
        _closed = true;
    }
    _roomMade.notify_all();
}

} // namespace orvel
