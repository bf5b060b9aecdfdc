#pragma once

#include "support/sync_server/sync_server_store.h"
#include "support/sync_server/test_tls_identity.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace orvel::testing {

// One request as it reached the server.
struct RecordedRequest {
    std::string method;
    // The request target as sent: the path still percent-encoded, with its query.
    std::string target;
    std::string path; // the target without its query
    std::multimap<std::string, std::string> headers; // names in lower case
    std::string body;

    std::optional<std::string> header(const std::string &lowerCaseName) const;
};

// What the server does instead of its endpoint for one request.
struct ScriptedAnswer {
    enum class Drop { none, beforeApplying, afterApplying };

    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers = {};
    std::string body = {};
    // Sent in chunks without a declared length.
    bool chunked = false;
    // Waits this long (or until releaseStalls is called after the request came in) before
    // anything else.
    std::chrono::milliseconds stall{0};
    // With Drop::afterApplying: the wait comes after the endpoint ran, so a client that gives up
    // meanwhile meets a time-out although the server acted.
    bool stallAfterApplying = false;
    // Closes the connection without an answer, before the endpoint ran or after it ran. On a
    // kept-alive connection the client's HTTP library may send such a request again by itself
    // (requests it may repeat safely), so a drop the caller must see is scripted for every
    // request (times = -1) until the test clears it.
    Drop drop = Drop::none;
    // How many requests it answers; -1 for every one.
    int times = 1;
    // After the stall the endpoint answers as usual, instead of the scripted status and body.
    bool passThrough = false;
};

// Faults drawn at random for every sync request, for the tests of devices that must stay equal
// through a bad network: a delay before the answer, a 429 instead of it, or the connection
// closed after the endpoint ran (the client never learns that the server applied it).
struct RandomSyncFaults {
    quint32 seed = 1;
    std::chrono::milliseconds maxDelay{0};
    double rateLimited = 0;
    double droppedAfterApplying = 0;
};
struct SyncFaultCounts {
    int delayed = 0;
    int rateLimited = 0;
    int droppedAfterApplying = 0;
};

// The sync server of the tests: HTTPS on 127.0.0.1 with an ephemeral port and a certificate
// made for the run, every endpoint the client uses over its own SQLite file, a record of each
// request, and answers scripted per method and path for fault tests.
class SyncTestServer {
public:
    // The SQLite file lives in `dataDirectory`.
    explicit SyncTestServer(const QString &dataDirectory);
    ~SyncTestServer();
    SyncTestServer(const SyncTestServer &) = delete;
    SyncTestServer &operator=(const SyncTestServer &) = delete;

    int port() const { return _port; }
    QString baseUrl() const;
    // The authority a client must trust to talk to this server.
    const QByteArray &certificatePem() const { return _identity.certificatePem(); }

    // `path` is the request path as sent (percent-encoded), without its query; one ending in
    // "*" stands for every path it begins.
    void script(const std::string &method, const std::string &path, ScriptedAnswer answer);
    void clearScripts();
    void releaseStalls();
    // Closes every connection the server holds, without a word, as a server lets idle kept-alive
    // connections go: a client that reuses one must still get its next request through.
    void closeConnections();

    // Faults for every later request to /v1/sync/; none switches them off.
    void setRandomFaults(std::optional<RandomSyncFaults> faults);
    SyncFaultCounts faultCounts() const;

    // Called with each request as it arrives, on the server's thread, before it is answered.
    void setRequestObserver(std::function<void(const RecordedRequest &)> observer);

    std::vector<RecordedRequest> requests() const;
    // The requests of one method and path (as sent, without the query), in arrival order.
    std::vector<RecordedRequest> requestsTo(const std::string &method, const std::string &path) const;
    void clearRequests();
    // A benchmark's long run keeps no record: it would hold every body the client ever sent.
    void setRecordingRequests(bool recording);

    SyncServerStore &store() { return *_store; }

    // The CPU time spent so far by the threads that served connections: a benchmark running
    // the server in its own process reports the client's share beside it.
    std::chrono::microseconds serverThreadsCpuTime() const;

private:
    void _handle(const void *request, void *response);
    std::optional<ScriptedAnswer> _takeScript(const std::string &method, const std::string &path);

    TestTlsIdentity _identity;
    std::unique_ptr<SyncServerStore> _store;
    std::unique_ptr<httplib::SSLServer> _server;
    std::thread _thread;
    int _port = 0;
    mutable std::mutex _mutex;
    std::condition_variable _stallReleased;
    // Counts the calls of releaseStalls: a stall waits until it moves on from what it was when
    // the request came in, so a later request's stall holds again.
    quint64 _stallReleases = 0;
    bool _stopping = false;
    std::vector<std::pair<std::pair<std::string, std::string>, ScriptedAnswer>> _scripts;
    std::vector<RecordedRequest> _requests;
    bool _recordingRequests = true;
    std::set<pthread_t> _serverThreads;
    std::function<void(const RecordedRequest &)> _observer;
    std::optional<RandomSyncFaults> _faults;
    std::mt19937 _faultRandom;
    SyncFaultCounts _faultCounts;
};

} // namespace orvel::testing
