#pragma once

#include "core/platform/http_client.h"

#include <memory>

namespace orvel {

// HttpClient on libcurl's multi interface: one thread per client drives every transfer, so
// connections are pooled and reused across the calling threads, at most
// `maxConnectionsPerHost` open to one host.
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(HttpClientOptions options);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient &) = delete;
    CurlHttpClient &operator=(const CurlHttpClient &) = delete;

    void send(const HttpRequest &request, const HeadReceiver &onHead, const ChunkReceiver &onChunk) override;
    void close(bool force) override;

private:
    struct Loop;
    std::unique_ptr<Loop> _loop;
};

} // namespace orvel
