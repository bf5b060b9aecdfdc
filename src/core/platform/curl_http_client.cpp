/*
 * Runs HTTPS requests for blocking callers on one background thread built around a curl multi
 * handle. A sender queues a Transfer from its own stack, wakes the loop and sleeps; the loop
 * starts it, curl's callbacks pass head and body to the caller's receivers on the loop thread, and
 * the sender is woken at the end to return or rethrow the failure. The queue, the closing flags
 * and `done` are shared under one mutex, while `running` and the easy handles belong to the loop
 * thread. The loop also keeps each transfer's deadline and moves it forward as the transfer
 * advances.
 */
#include "core/platform/curl_http_client.h"

#include <condition_variable>
#include <curl/curl.h>
#include <deque>
#include <exception>
#include <mutex>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace orvel {
// Named, not anonymous: the client's loop, declared in the header, holds these.
namespace curl_transfer {

using SteadyClock = std::chrono::steady_clock;

// Sending, closing and destroying wake the loop; nothing else has to happen without a transfer.
constexpr int kIdleWaitMilliseconds = 3'600'000;

void initialiseCurlOnce()
{
    // Global to the process, so several clients share one initialisation, and a second client made
    // at the same moment waits for it to finish.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One request on its way: filled by the loop thread, waited for by the sending thread.
struct Transfer {
    // Borrowed from the arguments of send(), which stays blocked until `done` is set.
    const HttpRequest *request = nullptr;
    const HttpClient::HeadReceiver *onHead = nullptr;
    const HttpClient::ChunkReceiver *onChunk = nullptr;
    CURL *easy = nullptr;
    curl_slist *headerList = nullptr;
    HttpResponseHead head;
    // Header lines collected since the last status line; they move into `head` when the head is
    // complete.
    std::vector<std::pair<QByteArray, QByteArray>> pendingHeaders;
    bool headDelivered = false;
    bool connected = false;
    // The moment at which the loop gives the transfer up; it is set at the start and moved on
    // connecting, on the head and, if the request asks for it, on each chunk.
    SteadyClock::time_point deadline;
    // Set by a callback when a receiver throws, or by the loop when the transfer ends badly; null
    // means success.
    std::exception_ptr failure;
    bool done = false;
};

bool isConnectionFailure(CURLcode code)
{
    // Failures of reaching or keeping the connection. Others, such as a refused certificate or a
    // scheme that is not allowed, take the default and become a plain HttpClientError.
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return true;
    default:
        return false;
    }
}

std::exception_ptr errorOf(CURLcode code)
{
    const QString text = QString::fromUtf8(curl_easy_strerror(code));
    // Of the time limits, curl itself is given only the one for connecting; the later phases end
    // through the loop's own deadlines.
    if (code == CURLE_OPERATION_TIMEDOUT)
        return std::make_exception_ptr(HttpTimeoutError(text));
    if (isConnectionFailure(code))
        return std::make_exception_ptr(HttpConnectionError(text));
    return std::make_exception_ptr(HttpClientError(text));
}

void deliverHead(Transfer &transfer)
{
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    transfer.head.status = static_cast<int>(status);
    curl_off_t length = -1;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // curl reports -1 when the answer names no length; contentLength then keeps its initial value.
    if (length >= 0)
        transfer.head.contentLength = length;
    transfer.head.headers = std::move(transfer.pendingHeaders);
    transfer.headDelivered = true;
    // The body's time starts before the receiver is called, so the time spent in onHead counts
    // against it.
    transfer.deadline = SteadyClock::now() + transfer.request->phaseTimeout;
    (*transfer.onHead)(transfer.head);
}

// curl calls this once for each header line, with data that has no terminating zero. An exception
// must not travel through curl's C code, so it is stored, and returning 0 instead of the length
// makes curl abort the transfer.
size_t onHeaderLine(char *data, size_t size, size_t count, void *user)
{
    auto &transfer = *static_cast<Transfer *>(user);
    const size_t length = size * count;
    const QByteArray line = QByteArray(data, qsizetype(length)).trimmed();
    try {
        if (line.startsWith("HTTP/")) {
            transfer.pendingHeaders.clear(); // a new head: an interim 1xx answer went before
        } else if (line.isEmpty()) {
            long status = 0;
            curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
            // The blank line ends a head, but a 1xx head is only interim: after a 103 and then a
            // 200, the receiver sees the 200 alone.
            if (status >= 200 || status < 100)
                deliverHead(transfer);
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            // Split at the first colon only: "X-Time: 10:20" gives "x-time" and "10:20".
            // Lower-case names let readers compare them directly; a line without a name before the
            // colon is dropped.
            transfer.pendingHeaders.emplace_back(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
    } catch (...) {
        transfer.failure = std::current_exception();
        return 0;
    }
    return length;
}

// The receiver gets a view into curl's own buffer, valid only during the call; one that needs the
// bytes later must copy them.
size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto &transfer = *static_cast<Transfer *>(user);
    const size_t length = size * count;
    try {
        if (!transfer.headDelivered)
            deliverHead(transfer);
        (*transfer.onChunk)(QByteArrayView(data, qsizetype(length)));
        // With this flag the limit applies to each gap between chunks. Without it the deadline set
        // with the head stays, and the whole body must arrive within one phase.
        if (transfer.request->timeoutBetweenChunks)
            transfer.deadline = SteadyClock::now() + transfer.request->phaseTimeout;
    } catch (...) {
        transfer.failure = std::current_exception();
        // curl then reports a write error, but finish() keeps the receiver's exception stored
        // here.
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

// Trusts the extra authorities besides the system's store that curl already loaded.
CURLcode addExtraAuthorities(CURL *, void *sslContext, void *user)
{
    const auto &pem = *static_cast<const QByteArray *>(user);
    // The store still belongs to the SSL context and must not be freed here.
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslContext));
    // The BIO reads the PEM bytes in place, without a copy.
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio)
        return CURLE_OUT_OF_MEMORY;
    // Reads one certificate after another and stops at the end of the text or at the first block
    // that cannot be read.
    while (X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, certificate);
        // The store holds a reference of its own, so this one has to be released.
        X509_free(certificate);
    }
    BIO_free(bio);
    return CURLE_OK;
}

} // namespace curl_transfer

using namespace curl_transfer;

// `mutex` guards `incoming`, the three flags and the handing over of a finished Transfer.
// `running` is used by the loop thread alone and needs no lock.
struct CurlHttpClient::Loop {
    HttpClientOptions options;
    CURLM *multi = nullptr;
    std::mutex mutex;
    // Shared by all waiting senders, so each end wakes them all and each checks its own `done`.
    std::condition_variable finished;
    std::deque<Transfer *> incoming;
    std::vector<Transfer *> running;
    bool closed = false;
    bool forced = false;
    bool stopping = false;
    std::thread thread;

    explicit Loop(HttpClientOptions givenOptions) : options(std::move(givenOptions))
    {
        initialiseCurlOnce();
        multi = curl_multi_init();
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(options.maxConnectionsPerHost));
        // Started last, since run() uses the multi handle and the options at once.
        thread = std::thread([this] { run(); });
    }

    ~Loop()
    {
        {
            const std::lock_guard guard(mutex);
            stopping = true;
        }
        // The loop may be asleep in curl_multi_poll for up to an hour; without the wake-up the
        // join would last as long. The multi handle is freed only after the join, when no thread
        // drives it any more.
        curl_multi_wakeup(multi);
        thread.join();
        curl_multi_cleanup(multi);
    }

    // Sets up the easy handle on the loop thread, without the lock. Nothing is sent yet: the next
    // curl_multi_perform begins the work.
    void start(Transfer &transfer)
    {
        const HttpRequest &request = *transfer.request;
        CURL *easy = curl_easy_init();
        transfer.easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, request.url.constData());
        // curl would otherwise fold dot segments, turning "/a/../b" into "/b" before sending.
        curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
        if (request.method == "GET")
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        // Giving curl a body makes the request a POST inside curl; the method word set above is
        // still the one sent, so a PUT with a body stays a PUT. The explicit size lets the body
        // contain zero bytes.
        if (request.body) {
            // Not copied: the sending thread holds the request until the transfer has finished.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body->size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body->constData());
        } else if (request.method == "POST" || request.method == "PATCH") {
            // Declares the empty body (Content-Length: 0); without it a server waits for one.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(0));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, "");
        }
        for (const auto &[name, value] : request.headers)
            transfer.headerList = curl_slist_append(transfer.headerList, (name + ": " + value).constData());
        // curl would otherwise add these on its own.
        transfer.headerList = curl_slist_append(transfer.headerList, "Expect:");
        // curl keeps only the pointer, so the list has to live until the easy handle is gone.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);
        // A redirect reaches the caller as an ordinary answer with its 3xx status.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        if (request.freshConnection)
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options.extraCaCertificates.isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, addExtraAuthorities);
            // Points at the loop's own options, which outlive every transfer.
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &options.extraCaCertificates);
        }
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeout.count()));
        // This option takes whole seconds, so an idle time of 1500 ms becomes 1 s.
        curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, long(options.idleTimeout.count() / 1000));
        // Keeps curl from using signals for its timeouts, which would disturb the other threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeaderLine);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        // Lets run() find the Transfer again from the handle in curl's completion message.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        // Covers connecting and the wait for the head together. With 10 s to connect and 30 s a
        // phase this is 40 s from now; a handshake noticed after 2 s moves it to 32 s.
        transfer.deadline = SteadyClock::now() + options.connectTimeout + request.phaseTimeout;
        curl_multi_add_handle(multi, easy);
        running.push_back(&transfer);
    }

    // Called on the loop thread; the transfer's thread may return as soon as `done` is set. The
    // waiters are woken once the lock is free, so that a woken sender does not sleep again on it.
    void finish(Transfer &transfer, std::exception_ptr failure)
    {
        // A handle has to leave the multi before it is freed, and the header list goes last
        // because the handle refers to it.
        curl_multi_remove_handle(multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
        curl_slist_free_all(transfer.headerList);
        std::erase(running, &transfer);
        {
            const std::lock_guard guard(mutex);
            // A failure stored by a callback comes first: it is the receiver's own exception,
            // while curl's code says only that the transfer was aborted.
            transfer.failure = transfer.failure ? transfer.failure : failure;
            transfer.done = true;
        }
        finished.notify_all();
    }

    // Each round takes in new requests, lets curl work, ends what has completed or run out of
    // time, and then sleeps until there is socket activity, a wake-up or the next look at the
    // deadlines.
    void run()
    {
        for (;;) {
            {
                std::unique_lock guard(mutex);
                if (stopping) {
                    guard.unlock();
                    failAll(HttpConnectionError(u"HTTP client closed."_s));
                    return;
                }
                while (!incoming.empty()) {
                    Transfer *next = incoming.front();
                    incoming.pop_front();
                    // Setting up a transfer needs no shared state, so senders can queue further
                    // requests meanwhile.
                    guard.unlock();
                    start(*next);
                    guard.lock();
                }
                // Closed, no request can come any more: the loop ends, and with it every wake-up.
                if (forced) {
                    guard.unlock();
                    failAll(HttpConnectionError(u"HTTP client closed."_s));
                    return;
                }
                // After an unforced close the transfers already accepted run to their end first.
                if (closed && running.empty())
                    return;
            }
            int active = 0;
            // The header and body callbacks run inside this call, so a slow receiver holds up
            // every transfer of the client. A receiver must not call send() on the same client: it
            // would wait for the thread it is running on.
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Transfer *transfer = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
                // Copied out before finish(), since removing the handle invalidates the message.
                const CURLcode result = message->data.result;
                std::exception_ptr failure;
                if (result != CURLE_OK)
                    failure = errorOf(result);
                else if (!transfer->headDelivered)
                    failure = std::make_exception_ptr(HttpConnectionError(u"Answer without a head."_s));
                finish(*transfer, failure);
            }
            // Completed transfers are already gone from `running`, so one that ended in this round
            // cannot be timed out as well.
            const auto now = SteadyClock::now();
            // Connections are noted before deadlines are compared, so a handshake that has just
            // finished gets its new phase. The loops walk copies because finish() erases from
            // `running`.
            for (Transfer *transfer : std::vector(running))
                noteConnected(*transfer, now);
            for (Transfer *transfer : std::vector(running))
                if (now >= transfer->deadline)
                    finish(*transfer, std::make_exception_ptr(HttpTimeoutError(u"HTTP phase timed out."_s)));
            // Deadlines are checked while transfers run; an idle loop sleeps until it is woken.
            curl_multi_poll(multi, nullptr, 0, running.empty() ? kIdleWaitMilliseconds : 50, nullptr);
        }
    }

    // Once the TLS connection stands, the answer's head has one phase to come.
    static void noteConnected(Transfer &transfer, SteadyClock::time_point now)
    {
        if (transfer.connected || transfer.headDelivered)
            return;
        curl_off_t connectedAfter = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_APPCONNECT_TIME_T, &connectedAfter);
        // Still 0 before the TLS handshake has finished; until then the deadline set at the start
        // applies.
        if (connectedAfter <= 0)
            return;
        transfer.connected = true;
        transfer.deadline = now + transfer.request->phaseTimeout;
    }

    void failAll(const HttpConnectionError &error)
    {
        for (Transfer *transfer : std::vector(running))
            finish(*transfer, std::make_exception_ptr(error));
        {
            const std::lock_guard guard(mutex);
            // Queued transfers have no easy handle yet, so they are marked done directly instead
            // of through finish().
            for (Transfer *transfer : incoming) {
                transfer->failure = std::make_exception_ptr(error);
                transfer->done = true;
            }
            incoming.clear();
        }
        finished.notify_all();
    }
};

CurlHttpClient::CurlHttpClient(HttpClientOptions options) : _loop(std::make_unique<Loop>(std::move(options))) {}

CurlHttpClient::~CurlHttpClient() = default;

// Blocks until the transfer has ended. The receivers run on the loop thread while this one sleeps,
// so what they touch needs no lock against the caller itself, and what they throw is rethrown
// here.
void CurlHttpClient::send(const HttpRequest &request, const HeadReceiver &onHead, const ChunkReceiver &onChunk)
{
    Transfer transfer;
    transfer.request = &request;
    transfer.onHead = &onHead;
    transfer.onChunk = &onChunk;
    std::unique_lock guard(_loop->mutex);
    // Checked under the same lock as the queueing, so no request can slip in after a closed loop
    // has found its queue empty and ended.
    if (_loop->closed)
        throw HttpClientError(u"HTTP client closed."_s);
    _loop->incoming.push_back(&transfer);
    // The loop takes the lock as soon as it wakes: it should find it free.
    guard.unlock();
    curl_multi_wakeup(_loop->multi);
    guard.lock();
    // The transfer may have ended before the lock was taken again; the condition is tested before
    // sleeping, so that notification is not missed.
    _loop->finished.wait(guard, [&] { return transfer.done; });
    guard.unlock();
    if (transfer.failure)
        std::rethrow_exception(transfer.failure);
}

// Refuses new requests from here on and returns without waiting for the running ones. With `force`
// the loop ends those early, and their senders get an HttpConnectionError.
void CurlHttpClient::close(bool force)
{
    const std::lock_guard guard(_loop->mutex);
    _loop->closed = true;
    if (force) {
        _loop->forced = true;
        curl_multi_wakeup(_loop->multi);
    }
}

} // namespace orvel
