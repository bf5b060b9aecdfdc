#include "core/platform/curl_http_client.h"

#include <arpa/inet.h>
#include <chrono>
#include <ctime>
#include <exception>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orvel {
namespace {

std::chrono::nanoseconds processCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// A listener on loopback that takes connections into its backlog and never says a word: a TLS
// handshake with it waits for good.
class SilentListener {
public:
    SilentListener()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(_socket, reinterpret_cast<sockaddr *>(&address), length), 0);
        EXPECT_EQ(::listen(_socket, 4), 0);
        ::getsockname(_socket, reinterpret_cast<sockaddr *>(&address), &length);
        _port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(_socket); }
    int port() const { return _port; }
    // Whether a connection waits in the backlog, within five seconds.
    bool connectionArrives() const
    {
        pollfd waiting{_socket, POLLIN, 0};
        return ::poll(&waiting, 1, 5000) == 1;
    }

private:
    int _socket = ::socket(AF_INET, SOCK_STREAM, 0);
    int _port = 0;
};

// A closed client is done: whether closed idle, with force, or with force while a request
// waits for its answer, its loop waits without turning until the client goes.
TEST(CurlHttpClient, AClosedClientUsesNoProcessorTime)
{
    SilentListener silent;
    CurlHttpClient idleForced({});
    CurlHttpClient idleUnforced({});
    CurlHttpClient busyForced({});
    std::exception_ptr busyFailure;
    std::thread sender([&] {
        const HttpRequest request{.method = "GET",
                                  .url = "https://127.0.0.1:" + QByteArray::number(silent.port()) + "/",
                                  .headers = {},
                                  .body = std::nullopt};
        try {
            busyForced.send(request, [](const HttpResponseHead &) {}, [](QByteArrayView) {});
        } catch (...) {
            busyFailure = std::current_exception();
        }
    });
    ASSERT_TRUE(silent.connectionArrives());
    idleForced.close(true);
    idleUnforced.close(false);
    busyForced.close(true);
    sender.join();
    EXPECT_THROW(std::rethrow_exception(busyFailure), HttpConnectionError) << "the request in flight fails";
    EXPECT_THROW(idleForced.send({.method = "GET", .url = "https://127.0.0.1:1/", .headers = {}, .body = {}}, {}, {}), HttpClientError);

    const auto cpuBefore = processCpuTime();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto cpu = std::chrono::duration_cast<std::chrono::milliseconds>(processCpuTime() - cpuBefore);
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wallBefore);
    RecordProperty("cpu_ms", int(cpu.count()));
    EXPECT_LT(cpu.count(), 50) << cpu.count() << " ms of processor time in " << wall.count() << " ms";
}

} // namespace
} // namespace orvel
