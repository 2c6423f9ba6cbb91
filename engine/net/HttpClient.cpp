/*
 * Runs HTTP GET requests without blocking, on one libcurl multi handle. Get sets up a transfer and
 * files it in requests_. Poll then has to be called regularly: it advances the transfers, turns
 * finished ones into responses queued in ready_, and runs their callbacks on the calling thread.
 * An easy handle is removed from the multi handle and cleaned up before its Request is freed,
 * because curl keeps pointers into the Request.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>
#include <string_view>

#include "engine/core/Assert.h"

namespace wb {

// One transfer in flight. Curl holds raw pointers to this object and to errorText, so its address
// must not change while easy exists; keeping it behind a unique_ptr provides that.
struct HttpClient::Request {
    RequestId id = 0;
    CURL* easy = nullptr;
    Callback callback;
    std::string body;
    size_t maxBytes = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

CURLM* Multi(void* multi) {
    return static_cast<CURLM*>(multi);
}

bool IsHttps(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() < scheme.size()) {
        return false;
    }
    for (size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) {
            return false;
        }
    }
    return true;
}

// Rounds to the nearest millisecond, 0.25 giving 250. For curl, 0 means no limit on the whole
// transfer and its built-in default for connecting.
long Milliseconds(double seconds) {
    return seconds > 0.0 ? static_cast<long>(seconds * 1000.0 + 0.5) : 0L;
}

}  // namespace

HttpClient::HttpClient(HttpSettings initial) : settings(std::move(initial)) {
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    Expect(multi_ != nullptr, "curl_multi_init failed");
}

HttpClient::~HttpClient() {
    // Requests still in flight are dropped without calling their callbacks.
    for (auto& [id, request] : requests_) {
        curl_multi_remove_handle(Multi(multi_), request->easy);
        curl_easy_cleanup(request->easy);
    }
    requests_.clear();
    curl_multi_cleanup(Multi(multi_));
}

size_t HttpClient::OnBody(char* data, size_t size, size_t count, void* userdata) {
    auto& request = *static_cast<Request*>(userdata);
    const size_t bytes = size * count;
    // Counts the bytes actually received, so the limit also holds when the server announces no
    // size; CURLOPT_MAXFILESIZE_LARGE only stops transfers whose size curl can tell.
    if (request.body.size() + bytes > request.maxBytes) {
        request.tooLarge = true;
        return 0;  // makes curl abort the transfer
    }
    request.body.append(data, bytes);
    return bytes;
}

HttpClient::RequestId HttpClient::Get(const std::string& url, Callback callback) {
    auto request = std::make_unique<Request>();
    request->id = nextId_++;
    request->callback = std::move(callback);
    request->maxBytes = settings.maxResponseBytes;
    CURL* easy = curl_easy_init();
    Expect(easy != nullptr, "curl_easy_init failed");
    request->easy = easy;

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that starts on https stays on it: a redirect to plain http would hand the rest of the
    // exchange to anyone on the way.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(url) ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, settings.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(settings.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caFile.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(settings.timeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(settings.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxResponseBytes));
    // Keeps curl from using signals for timeouts, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Worldbreaker");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpClient::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorText);
    // Lets Poll get from a finished easy handle back to its Request.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());

    const CURLMcode added = curl_multi_add_handle(Multi(multi_), easy);
    Expect(added == CURLM_OK, "curl_multi_add_handle failed");
    const RequestId id = request->id;
    requests_.emplace(id, std::move(request));
    return id;
}

// Drops the request without calling its callback; an id not in requests_ does nothing.
void HttpClient::Cancel(RequestId id) {
    auto it = requests_.find(id);
    if (it == requests_.end()) {
        return;
    }
    curl_multi_remove_handle(Multi(multi_), it->second->easy);
    curl_easy_cleanup(it->second->easy);
    requests_.erase(it);
}

HttpResponse HttpClient::Finish(Request& request, int code) {
    const auto result = static_cast<CURLcode>(code);
    HttpResponse response;
    curl_easy_getinfo(request.easy, CURLINFO_RESPONSE_CODE, &response.statusCode);
    // Checked first: the abort from OnBody arrives as a write error and would otherwise be
    // reported as a ConnectionError.
    if (request.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        response.outcome = HttpOutcome::TooLarge;
        response.error = "the response is larger than " + std::to_string(request.maxBytes) + " bytes";
    } else if (result != CURLE_OK) {
        response.outcome = HttpOutcome::ConnectionError;
        response.error = request.errorText[0] != '\0' ? request.errorText : curl_easy_strerror(result);
    } else if (response.statusCode >= 400 || response.statusCode < 100) {
        response.outcome = HttpOutcome::HttpError;
        response.error = "HTTP status " + std::to_string(response.statusCode);
    } else {
        // Statuses from 100 to 399 land here, so a 302 with redirects turned off counts as Ok.
        // Only this case hands over the body.
        response.outcome = HttpOutcome::Ok;
        response.body = std::move(request.body);
    }
    return response;
}

void HttpClient::Poll() {
    if (!requests_.empty()) {
        int running = 0;
        curl_multi_perform(Multi(multi_), &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            CURL* easy = message->easy_handle;
            Request* request = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&request));
            // The message is invalid once the handle is removed, and the Request is gone after the
            // erase, so the result, callback and id are taken out first.
            HttpResponse response = Finish(*request, message->data.result);
            Callback callback = std::move(request->callback);
            const RequestId id = request->id;
            curl_multi_remove_handle(Multi(multi_), easy);
            curl_easy_cleanup(easy);
            requests_.erase(id);
            if (callback) {
                ready_.push_back(Completion{std::move(callback), std::move(response)});
            }
        }
    }
    // Callbacks run after the bookkeeping, so they may start or cancel requests freely. One that throws
    // leaves the rest for the next poll.
    while (!ready_.empty()) {
        // Taken off the queue before the call, so a callback that throws is not run again on the
        // next poll.
        Completion completion = std::move(ready_.front());
        ready_.pop_front();
        completion.callback(completion.response);
    }
}

}  // namespace wb
