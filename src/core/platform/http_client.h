#pragma once

#include "core/errors/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvel {

// A request phase (connecting, waiting for the answer's head, reading its body) took too long.
class HttpTimeoutError : public OrvelError {
public:
    using OrvelError::OrvelError;
};

// The connection could not be made or broke before the answer was whole.
class HttpConnectionError : public OrvelError {
public:
    using OrvelError::OrvelError;
};

// Any other failure of the client: TLS, a malformed answer, a closed client.
class HttpClientError : public OrvelError {
public:
    using OrvelError::OrvelError;
};

struct HttpRequest {
    QByteArray method;
    // Fully percent-encoded and sent as it is: no dot segment is resolved, no escape undone, so
    // an id encoded into one path component stays one.
    QByteArray url;
    // Sent in this order and no others besides Host.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    // Each phase (the answer's head after connecting, the whole body after the head) must end
    // within this; for a long download, each chunk of the body must come within it instead.
    std::chrono::milliseconds phaseTimeout{15000};
    bool timeoutBetweenChunks = false;
    // On a fresh connection of its own. A request whose kept-alive connection closes before any
    // answer is otherwise sent once more by the client itself, which a request that must not be
    // carried out twice cannot allow.
    bool freshConnection = false;
};

struct HttpResponseHead {
    int status = 0;
    // The declared Content-Length, when the answer declares one.
    std::optional<qint64> contentLength;
    // Header names in lower case, in arrival order.
    std::vector<std::pair<QByteArray, QByteArray>> headers;

    std::optional<QByteArray> header(const QByteArray &lowerCaseName) const;
};

struct HttpClientOptions {
    // Open connections per host; further requests wait inside the client.
    int maxConnectionsPerHost = 2;
    std::chrono::milliseconds connectTimeout{15000};
    // A kept-alive connection idle this long is not reused.
    std::chrono::milliseconds idleTimeout{30000};
    // PEM certificates trusted in addition to the system's (a test server's own authority).
    // Verification of the peer and its host name is never switched off.
    QByteArray extraCaCertificates;
};

// A pooled HTTPS client. `send` blocks its calling thread (never the UI thread) until the
// answer is whole or failed; several threads may send at once. Redirects are never followed:
// a 3xx is an answer like any other.
class HttpClient {
public:
    using HeadReceiver = std::function<void(const HttpResponseHead &)>;
    using ChunkReceiver = std::function<void(QByteArrayView)>;

    virtual ~HttpClient() = default;

    // `onHead` runs once the final status and headers arrived, `onChunk` for each piece of the
    // body as it arrives; an exception either throws stops the transfer (the connection is
    // dropped) and leaves this call. Throws HttpTimeoutError, HttpConnectionError or
    // HttpClientError.
    virtual void send(const HttpRequest &request, const HeadReceiver &onHead, const ChunkReceiver &onChunk) = 0;
    // Refuses new requests. Requests in flight finish unless `force`, which fails them with
    // HttpConnectionError. A second call does nothing more.
    virtual void close(bool force) = 0;
};

} // namespace orvel
