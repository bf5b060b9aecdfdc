/*
 * Runs an HTTPS server inside the test process and passes its requests to a SyncServerStore,
 * unless a script or a random fault changes the answer. Each request goes through _handle: it is
 * recorded, shown to the observer, matched against faults and scripts by _takeScript, then
 * stalled, dropped, answered from the script or sent to the store. Test threads and the server's
 * worker threads share the scripts, records and fault state under one mutex, which is released
 * while the observer or the store runs. Destruction wakes stalled requests before it stops the
 * server and joins its thread.
 */
#include "support/sync_server/sync_test_server.h"

#include <QDir>
#include <arpa/inet.h>
#include <csignal>
#include <httplib.h>
#include <netinet/in.h>
#include <pthread.h>
#include <set>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace orvel::testing {
namespace {

// The server's worker pool, noting each thread that serves a connection (its TLS handshake
// included), so a benchmark can tell the server's CPU time from the client's in one process.
class ThreadNotingQueue : public httplib::TaskQueue {
public:
    // Both references belong to the server that creates the queue, so they must outlive it.
    ThreadNotingQueue(std::mutex &mutex, std::set<pthread_t> &threads) : _mutex(mutex), _threads(threads) {}

    void enqueue(std::function<void()> task) override
    {
        // The id is taken inside the task because pthread_self must run on the worker, not on the
        // thread that enqueues. Noting it before the task lets CPU time be read while a connection
        // is still open; a worker that returns adds nothing to the set.
        _pool.enqueue([this, task = std::move(task)] {
            {
                const std::lock_guard guard(_mutex);
                _threads.insert(pthread_self());
            }
            task();
        });
    }

    void shutdown() override
    {
        // The pool ends first and without the lock, since a worker may still need the mutex to
        // note itself. The ids go afterwards because an ended thread's id must not be asked for
        // its clock.
        _pool.shutdown();
        const std::lock_guard guard(_mutex);
        _threads.clear();
    }

private:
    httplib::ThreadPool _pool{CPPHTTPLIB_THREAD_POOL_COUNT};
    std::mutex &_mutex;
    std::set<pthread_t> &_threads;
};

std::string percentDecoded(const std::string &component)
{
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(component)).toStdString();
}

// Splits before decoding, so an encoded slash stays inside its segment: "/v1/a%2Fb" gives "v1" and
// "a/b". Empty parts from leading or doubled slashes vanish.
std::vector<std::string> segmentsOf(const std::string &path)
{
    std::vector<std::string> segments;
    for (const QByteArray &part : QByteArray::fromStdString(path).split('/'))
        if (!part.isEmpty())
            segments.push_back(percentDecoded(part.toStdString()));
    return segments;
}

std::map<std::string, std::string> queryOf(const std::string &target)
{
    std::map<std::string, std::string> query;
    const size_t start = target.find('?');
    if (start == std::string::npos)
        return query;
    for (QByteArray pair : QByteArray::fromStdString(target.substr(start + 1)).split('&')) {
        // Must come before percent-decoding, or a literal plus sent as %2B would turn into a space
        // as well.
        pair.replace('+', ' ');
        const qsizetype equals = pair.indexOf('=');
        // Only the first '=' separates, so "a=b=c" gives "b=c" for "a". A repeated name keeps its
        // last value.
        query[percentDecoded(pair.left(equals).toStdString())] =
            equals < 0 ? std::string() : percentDecoded(pair.mid(equals + 1).toStdString());
    }
    return query;
}

// cpp-httplib gives a handler no way to drop its connection; find the server side of it (the
// socket of this process whose peer is the client's port, or every one, and whose own port is
// the server's) and shut it down, as a crash or a lost network would.
void dropConnections(int serverPort, std::optional<int> clientPort)
{
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_in peer{}, own{};
        socklen_t peerLength = sizeof peer, ownLength = sizeof own;
        // Fails for descriptors that are no sockets and for the listening socket, which has no
        // peer, so the server goes on accepting connections.
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0 || peer.sin_family != AF_INET)
            continue;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&own), &ownLength) != 0)
            continue;
        // The client's end may be in this process too, with the ports swapped. With server port
        // 40000 and client port 50000, only the socket whose own port is 40000 and peer port 50000
        // matches. It is shut down, not closed, because the library still owns the descriptor and
        // closes it itself.
        if ((!clientPort || ntohs(peer.sin_port) == *clientPort) && ntohs(own.sin_port) == serverPort)
            shutdown(fd, SHUT_RDWR);
    }
}

} // namespace

std::optional<std::string> RecordedRequest::header(const std::string &lowerCaseName) const
{
    // The lookup is exact, so the name must be given in lower case, as _handle stored it. Of
    // several headers with one name, a single value comes back.
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::nullopt : std::optional(found->second);
}

SyncTestServer::SyncTestServer(const QString &dataDirectory)
    : _store(std::make_unique<SyncServerStore>(QDir(dataDirectory).filePath(QStringLiteral("sync-server.sqlite"))))
{
    // A dropped connection must fail the write, not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    _server = std::make_unique<httplib::SSLServer>(_identity.certificate(), _identity.key());
    _server->set_keep_alive_timeout(30);
    // A connection serves as many requests as a production front end lets it (the library's
    // own default closes it after five), so a long push is not a string of TLS handshakes.
    _server->set_keep_alive_max_count(1000);
    // An answer leaves in more than one write; without this each one waits for the client's
    // delayed acknowledgement of the one before.
    _server->set_tcp_nodelay(true);
    // Every method and path reaches one handler, after the body was read.
    const auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        _handle(&request, &response);
    };
    _server->Get(".*", handler);
    _server->Post(".*", handler);
    _server->Patch(".*", handler);
    _server->Delete(".*", handler);
    // The library takes ownership of the queue and deletes it when listening ends.
    _server->new_task_queue = [this] { return new ThreadNotingQueue(_mutex, _serverThreads); };
    // Binding before the thread starts makes the port known here, and _port is set before a
    // handler can read it.
    _port = _server->bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // Once the constructor returns, a test can connect at once.
    while (!_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

SyncTestServer::~SyncTestServer()
{
    {
        const std::lock_guard guard(_mutex);
        // Set under the mutex, so a stall that has just checked its condition can't miss the
        // wake-up below. Without it, the join would wait for stalled workers to sit out their full
        // time.
        _stopping = true;
    }
    _stallReleased.notify_all();
    _server->stop();
    _thread.join();
}

// Sums the workers noted so far; the thread that accepts connections is not among them.
std::chrono::microseconds SyncTestServer::serverThreadsCpuTime() const
{
    const std::lock_guard guard(_mutex);
    std::chrono::microseconds total{0};
    for (const pthread_t thread : _serverThreads) {
        clockid_t clock{};
        timespec spent{};
        // A thread whose clock can't be read is left out. Nanoseconds are cut to whole
        // microseconds: 2 s and 1500999 ns count as 2001500.
        if (pthread_getcpuclockid(thread, &clock) == 0 && clock_gettime(clock, &spent) == 0)
            total += std::chrono::seconds(spent.tv_sec) + std::chrono::microseconds(spent.tv_nsec / 1000);
    }
    return total;
}

QString SyncTestServer::baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(_port); }

void SyncTestServer::script(const std::string &method, const std::string &path, ScriptedAnswer answer)
{
    const std::lock_guard guard(_mutex);
    // Scripts are searched in this order, so of two that match a request the one added first
    // answers.
    _scripts.push_back({{method, path}, std::move(answer)});
}

void SyncTestServer::clearScripts()
{
    const std::lock_guard guard(_mutex);
    _scripts.clear();
}

void SyncTestServer::closeConnections() { dropConnections(_port, std::nullopt); }

void SyncTestServer::releaseStalls()
{
    {
        const std::lock_guard guard(_mutex);
        // A request that has arrived but not yet begun its stall is released too, as it compares
        // with the count it read on arrival.
        ++_stallReleases;
    }
    _stallReleased.notify_all();
}

void SyncTestServer::setRequestObserver(std::function<void(const RecordedRequest &)> observer)
{
    const std::lock_guard guard(_mutex);
    // _handle calls a copy, so the former observer may still be running after this returns.
    _observer = std::move(observer);
}

std::vector<RecordedRequest> SyncTestServer::requests() const
{
    const std::lock_guard guard(_mutex);
    return _requests;
}

std::vector<RecordedRequest> SyncTestServer::requestsTo(const std::string &method, const std::string &path) const
{
    const std::lock_guard guard(_mutex);
    std::vector<RecordedRequest> found;
    for (const RecordedRequest &request : _requests)
        if (request.method == method && request.path == path)
            found.push_back(request);
    return found;
}

void SyncTestServer::setRecordingRequests(bool recording)
{
    const std::lock_guard guard(_mutex);
    _recordingRequests = recording;
}

void SyncTestServer::clearRequests()
{
    const std::lock_guard guard(_mutex);
    _requests.clear();
}

void SyncTestServer::setRandomFaults(std::optional<RandomSyncFaults> faults)
{
    const std::lock_guard guard(_mutex);
    _faults = faults;
    // Reseeding restarts the sequence of draws, but which request gets which draw depends on the
    // order in which they arrive. The fault counts carry on.
    if (faults)
        _faultRandom.seed(faults->seed);
}

SyncFaultCounts SyncTestServer::faultCounts() const
{
    const std::lock_guard guard(_mutex);
    return _faultCounts;
}

// Random faults come before scripts: a request that draws one leaves the scripts and their
// remaining times untouched.
std::optional<ScriptedAnswer> SyncTestServer::_takeScript(const std::string &method, const std::string &path)
{
    const std::lock_guard guard(_mutex);
    if (_faults && path.rfind("/v1/sync/", 0) == 0) {
        std::uniform_real_distribution<double> chance(0, 1);
        ScriptedAnswer fault{.passThrough = true};
        // About half the requests are delayed, by 1 ms up to maxDelay. With a zero maxDelay no
        // number is drawn here.
        if (_faults->maxDelay.count() > 0 && chance(_faultRandom) < 0.5) {
            fault.stall = std::chrono::milliseconds(
                std::uniform_int_distribution<qint64>(1, _faults->maxDelay.count())(_faultRandom));
            ++_faultCounts.delayed;
        }
        // One draw decides between both faults, so they exclude each other. With rateLimited 0.1
        // and droppedAfterApplying 0.2, a draw of 0.05 gives a 429, 0.25 a drop and 0.6 neither.
        const double draw = chance(_faultRandom);
        if (draw < _faults->rateLimited) {
            fault.passThrough = false;
            fault.status = 429;
            fault.headers = {{"Retry-After", "1"}};
            fault.body = R"({"detail":"Çok fazla istek."})";
            ++_faultCounts.rateLimited;
        } else if (draw < _faults->rateLimited + _faults->droppedAfterApplying) {
            fault.passThrough = false;
            fault.drop = ScriptedAnswer::Drop::afterApplying;
            ++_faultCounts.droppedAfterApplying;
        }
        if (fault.stall.count() > 0 || !fault.passThrough)
            return fault;
    }
    for (auto it = _scripts.begin(); it != _scripts.end(); ++it) {
        const std::string &scripted = it->first.second;
        const bool matches = !scripted.empty() && scripted.back() == '*'
                                 ? path.rfind(scripted.substr(0, scripted.size() - 1), 0) == 0
                                 : path == scripted;
        if (it->first.first != method || !matches)
            continue;
        // Copied because the erase below destroys the stored script and invalidates the iterator.
        ScriptedAnswer answer = it->second;
        // A script with times 2 drops to 1 and stays, then to 0 and is removed. With -1 it is
        // never counted down.
        if (it->second.times > 0 && --it->second.times == 0)
            _scripts.erase(it);
        return answer;
    }
    return std::nullopt;
}

// The untyped pointers spare the header the library's request and response types; the
// constructor's handler is the caller and passes exactly those two.
void SyncTestServer::_handle(const void *rawRequest, void *rawResponse)
{
    const auto &request = *static_cast<const httplib::Request *>(rawRequest);
    auto &response = *static_cast<httplib::Response *>(rawResponse);
    RecordedRequest recorded;
    recorded.method = request.method;
    recorded.target = request.target;
    recorded.path = request.target.substr(0, request.target.find('?'));
    for (const auto &[name, value] : request.headers)
        recorded.headers.emplace(QByteArray::fromStdString(name).toLower().toStdString(), value);
    std::function<void(const RecordedRequest &)> observer;
    quint64 stallReleases = 0;
    {
        const std::lock_guard guard(_mutex);
        observer = _observer;
        // Read on arrival, so a release during the observer's call or before the wait begins still
        // ends this request's stall.
        stallReleases = _stallReleases;
        // A push's body is the largest thing the server reads: it is copied only to be kept.
        if (_recordingRequests || observer)
            recorded.body = request.body;
        if (_recordingRequests)
            _requests.push_back(recorded);
    }
    // Called without the mutex, so the observer may use the server's own methods. A script it adds
    // can still apply to this very request, as scripts are looked up afterwards.
    if (observer)
        observer(recorded);

    const std::optional<ScriptedAnswer> scripted = _takeScript(recorded.method, recorded.path);
    const auto stall = [&] {
        std::unique_lock guard(_mutex);
        // The wait gives up the mutex, so other requests proceed meanwhile.
        _stallReleased.wait_for(guard, scripted->stall, [&] { return _stallReleases != stallReleases || _stopping; });
    };
    if (scripted && scripted->stall.count() > 0 && !scripted->stallAfterApplying)
        stall();
    if (scripted && scripted->drop == ScriptedAnswer::Drop::beforeApplying) {
        dropConnections(_port, request.remote_port);
        // The socket is already shut down, so this status does not reach the client.
        response.status = 500;
        return;
    }
    // A drop after applying runs the endpoint even without passThrough, since the store must have
    // acted before the connection goes.
    if (!scripted || scripted->passThrough || scripted->drop == ScriptedAnswer::Drop::afterApplying) {
        ServerRequest serverRequest{recorded.method, segmentsOf(recorded.path), queryOf(recorded.target), {},
                                    request.body};
        const std::optional<std::string> authorization = recorded.header("authorization");
        // The scheme is compared with its case and its space, seven characters in all; another
        // scheme leaves the token unset.
        if (authorization && authorization->rfind("Bearer ", 0) == 0)
            serverRequest.bearerToken = authorization->substr(7);
        const ServerAnswer answer = _store->handle(serverRequest);
        if (scripted && scripted->stallAfterApplying)
            stall();
        if (scripted && scripted->drop == ScriptedAnswer::Drop::afterApplying) {
            dropConnections(_port, request.remote_port);
            response.status = 500;
            return;
        }
        response.status = answer.status;
        if (!answer.body.empty())
            response.set_content(answer.body, answer.contentType);
        return;
    }
    // The endpoint did not run. A stall marked stallAfterApplying is not waited for on this path.
    response.status = scripted->status;
    for (const auto &[name, value] : scripted->headers)
        response.set_header(name, value);
    if (scripted->chunked) {
        // The library calls the provider after this method has returned, so the body is held by
        // shared ownership, not by reference to the local script.
        const auto body = std::make_shared<std::string>(scripted->body);
        response.set_chunked_content_provider("application/json", [body](size_t offset, httplib::DataSink &sink) {
            // A body of 150000 bytes leaves in parts of 65536, 65536 and 18928. An empty one
            // writes nothing and is done on the first call.
            const size_t part = std::min<size_t>(65536, body->size() - offset);
            if (part > 0)
                sink.write(body->data() + offset, part);
            if (offset + part >= body->size())
                sink.done();
            return true;
        });
    } else if (!scripted->body.empty()) {
        response.set_content(scripted->body, "application/json");
    }
}

} // namespace orvel::testing
