#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace orvel {

// What a widget host has sent that the program is not done with yet: lines read and waiting
// for the UI thread, and calls waiting for their answers. The reader takes room for each line
// before it hands it on and waits while there is none, so a host that writes faster than the
// program answers is held back by its own pipe instead of filling the program's memory.
// Nothing is dropped. Safe from any thread.
class StdioInputBacklog {
public:
    StdioInputBacklog(std::size_t maxBytes, std::size_t maxLines);

    // Takes room for one line of `bytes`, waiting until it fits or nothing else waits (a line
    // up to the line limit always gets through alone). False once closed: read no more.
    bool admit(std::size_t bytes);
    // Gives back the room of one admitted line of `bytes`.
    void release(std::size_t bytes);
    // Wakes a waiting reader for good.
    void close();

private:
    const std::size_t _maxBytes;
    const std::size_t _maxLines;
    std::mutex _mutex;
    std::condition_variable _roomMade;
    std::size_t _bytes = 0;
    std::size_t _lines = 0;
    bool _closed = false;
};

} // namespace orvel
