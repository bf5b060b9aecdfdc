#pragma once

#include <atomic>
#include <thread>

namespace orvel {

// Which thread is inside a call on one connection. Connections are opened without SQLite's
// own mutex, so two threads inside one at the same moment corrupt it: the locks of the handle
// that owns a connection keep that from happening, and in builds with assertions every call
// on the connection checks that they did. A thread already inside may call again (a row's
// decoding that reads more); another thread is refused with a StateError until it left.
class SqlConnectionClaim {
public:
    class Use {
    public:
        explicit Use(SqlConnectionClaim &claim) : _claim(claim) { _claim.enter(); }
        ~Use() { _claim.leave(); }
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        SqlConnectionClaim &_claim;
    };

private:
#ifdef NDEBUG
    void enter() {}
    void leave() {}
#else
    void enter();
    void leave();

    std::atomic<std::thread::id> _thread{};
    int _depth = 0; // touched only by the thread in `_thread`
#endif
};

} // namespace orvel
