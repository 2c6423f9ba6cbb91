#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/EngineSystem.h"
#include "engine/core/Singleton.h"

namespace wb {

/// How the client talks to servers. Read when a request starts.
struct HttpSettings {
    /// The whole request, connection included, must finish within this time.
    double timeoutSeconds = 30.0;
    double connectTimeoutSeconds = 10.0;
    /// A longer response body is dropped and reported as an error.
    size_t maxResponseBytes = size_t{1} << 20;
    /// A PEM file of certificate authorities to trust instead of the system's (tests trust their own
    /// test authority this way). Empty: the system's store. Peer and host are always verified.
    std::string caFile;
    int maxRedirects = 5;
};

enum class HttpOutcome {
    Ok,
    /// No HTTP response: DNS, connect, TLS (an untrusted or mismatched certificate), timeout, bad URL, a
    /// redirect that is not followed (another scheme, or https to http).
    ConnectionError,
    /// The server answered with a status of 400 or above.
    HttpError,
    /// The body was longer than maxResponseBytes.
    TooLarge,
};

struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::ConnectionError;
    /// The final HTTP status, 0 when none arrived.
    long statusCode = 0;
    /// The body as received; empty unless the outcome is Ok.
    std::string body;
    /// What went wrong, for the log; empty when Ok.
    std::string error;

    bool Ok() const { return outcome == HttpOutcome::Ok; }
};

/// HTTP and HTTPS GET requests over libcurl's multi interface. Nothing blocks: transfers advance in Poll,
/// once per frame, and every completion callback runs there, on the main thread. Only http and https URLs
/// are fetched; redirects are followed among them, except that an https request never follows one to
/// plain http (it fails as a connection error). The engine makes one: HttpClient::Get() is it, Find() is
/// nullptr without an engine.
class HttpClient : public EngineSystem, public Singleton<HttpClient> {
  public:
    using Callback = std::function<void(const HttpResponse&)>;
    using RequestId = uint64_t;

    explicit HttpClient(HttpSettings settings = {});
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The request below would hide the running client's Get().
    using Singleton<HttpClient>::Get;

    /// Starts a GET of `url`. `callback` (may be empty) runs exactly once, in a later poll, unless the
    /// request is cancelled or the client goes away first.
    RequestId Get(const std::string& url, Callback callback);
    /// Drops a running request without calling its callback (no-op for a finished one).
    void Cancel(RequestId id);
    /// Requests still waiting for their answer.
    size_t Pending() const { return requests_.size(); }

    /// Advances the transfers and runs the callbacks of the finished ones.
    void Poll() override;

    HttpSettings settings;

  private:
    struct Request;
    static size_t OnBody(char* data, size_t size, size_t count, void* request);
    HttpResponse Finish(Request& request, int result);

    struct Completion {
        Callback callback;
        HttpResponse response;
    };

    void* multi_ = nullptr;  // CURLM*, kept out of this header
    std::deque<Completion> ready_;
    RequestId nextId_ = 1;
    std::unordered_map<RequestId, std::unique_ptr<Request>> requests_;
};

}  // namespace wb
