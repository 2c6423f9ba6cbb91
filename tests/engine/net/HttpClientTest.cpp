#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "EngineFixture.h"
#include "LoopbackServers.h"

namespace wb {
namespace {

using namespace std::chrono_literals;

class HttpClientTest : public test::EngineFixture {
  protected:
    HttpClient& client = HttpClient::Get();
    test::LoopbackHttpServer server;

    // Steps frames until the callback has run, then three more, so that a second call of the same
    // callback would show up in `calls`. If the wait runs out, the expectation fails and an empty
    // response is returned, which lets the rest of the test go on without an unset optional.
    HttpResponse Fetch(const std::string& url) {
        std::optional<HttpResponse> response;
        int calls = 0;
        client.Get(url, [&](const HttpResponse& r) {
            response = r;
            ++calls;
        });
        EXPECT_TRUE(StepUntil([&] { return response.has_value(); })) << url;
        Step(3);
        EXPECT_EQ(calls, 1) << url;
        return response.value_or(HttpResponse{});
    }
};

TEST_F(HttpClientTest, TheEngineHasOneClientThatItPolls) {
    EXPECT_EQ(&HttpClient::Get(), &client);
    EXPECT_EQ(engine().FindSystem<HttpClient>(), &client);
}

TEST_F(HttpClientTest, ABodyArrivesExactlyOnTheMainThreadInAPoll) {
    // The 19 counts the literal's 18 characters and its closing NUL, so the body has a zero byte
    // in the middle and one at the end. Without a length the string would stop at the first of
    // them.
    const std::string body("{\"a\": 1}\r\n\0binary\xff", 19);
    server.Route("/doc.json", {200, body});
    std::optional<HttpResponse> response;
    std::thread::id callbackThread;
    client.Get(server.Url("/doc.json"), [&](const HttpResponse& r) {
        response = r;
        callbackThread = std::this_thread::get_id();
    });
    EXPECT_FALSE(response.has_value()) << "completions wait for the frame loop";
    EXPECT_EQ(client.Pending(), 1u);
    ASSERT_TRUE(StepUntil([&] { return response.has_value(); }));
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_TRUE(response->Ok());
    EXPECT_EQ(response->statusCode, 200);
    EXPECT_EQ(response->body, body);
    EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(HttpClientTest, ErrorStatusesAndConnectionFailuresAreErrors) {
    server.Route("/missing", {404, "<html>not here</html>", "text/html"});
    server.Route("/broken", {500, "oops", "text/plain"});
    for (const auto& [path, status] : {std::pair{"/missing", 404}, std::pair{"/broken", 500}}) {
        const HttpResponse response = Fetch(server.Url(path));
        EXPECT_EQ(response.outcome, HttpOutcome::HttpError) << path;
        EXPECT_EQ(response.statusCode, status);
        EXPECT_EQ(response.body, "");
        EXPECT_NE(response.error, "");
    }
    // With nobody listening there is no response to take a status from: it stays 0, and the error
    // text is all that tells what happened.
    const HttpResponse refused =
        Fetch("http://127.0.0.1:" + std::to_string(test::UnusedLoopbackPort()) + "/");
    EXPECT_EQ(refused.outcome, HttpOutcome::ConnectionError);
    EXPECT_EQ(refused.statusCode, 0);
    EXPECT_NE(refused.error, "");
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetched) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "not a url"}) {
        EXPECT_EQ(Fetch(url).outcome, HttpOutcome::ConnectionError) << url;
    }
    // The first hop is allowed here, so this checks that the target of a redirect is held to the
    // same rule as the URL asked for.
    server.Route("/moved", {302, "", "text/plain", "Location: file:///etc/passwd\r\n"});
    EXPECT_FALSE(Fetch(server.Url("/moved")).Ok());
}

TEST_F(HttpClientTest, RedirectsAreFollowed) {
    server.Route("/old", {302, "", "text/plain", "Location: /new\r\n"});
    server.Route("/new", {200, "here"});
    const HttpResponse response = Fetch(server.Url("/old"));
    EXPECT_TRUE(response.Ok());
    EXPECT_EQ(response.body, "here");
}

TEST_F(HttpClientTest, AResponseOverTheCapIsAnError) {
    // The cap is inclusive: 1000 bytes pass and 1001 do not. `/stream` announces no length, so its
    // 5000 bytes can only prove too many while they arrive.
    client.settings.maxResponseBytes = 1000;
    server.Route("/fits", {200, std::string(1000, 'x')});
    server.Route("/big", {200, std::string(1001, 'x')});
    test::LoopbackHttpServer::Response unannounced{200, std::string(5000, 'y')};
    unannounced.noLength = true;
    server.Route("/stream", unannounced);
    EXPECT_TRUE(Fetch(server.Url("/fits")).Ok());
    for (const char* path : {"/big", "/stream"}) {
        const HttpResponse response = Fetch(server.Url(path));
        EXPECT_EQ(response.outcome, HttpOutcome::TooLarge) << path;
        EXPECT_EQ(response.body, "");
    }
}

TEST_F(HttpClientTest, ASilentServerTimesOut) {
    client.settings.timeoutSeconds = 0.3;
    test::LoopbackHttpServer::Response silent;
    silent.hang = true;
    server.Route("/silent", silent);
    const auto started = std::chrono::steady_clock::now();
    const HttpResponse response = Fetch(server.Url("/silent"));
    EXPECT_EQ(response.outcome, HttpOutcome::ConnectionError);
    // Far looser than the 0.3 s limit, to leave room for a slow machine, yet it still fails if the
    // limit is ignored.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(HttpClientTest, ACancelledRequestNeverCallsBack) {
    server.Route("/doc", {200, "x"});
    bool called = false;
    const auto id = client.Get(server.Url("/doc"), [&](const HttpResponse&) { called = true; });
    // No frame has run since Get, so the request is dropped before its callback could have been
    // delivered.
    client.Cancel(id);
    EXPECT_EQ(client.Pending(), 0u);
    client.Cancel(id);  // twice is harmless
    // A later request completes while the cancelled one stays silent.
    EXPECT_TRUE(Fetch(server.Url("/doc")).Ok());
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, ACallbackMayStartTheNextRequest) {
    server.Route("/first", {200, "1"});
    server.Route("/second", {200, "2"});
    std::string bodies;
    // The second request starts inside the callback of the first, so Get has to work while the
    // client is handing out completions. The order `12` follows from that nesting.
    client.Get(server.Url("/first"), [&](const HttpResponse& r) {
        bodies += r.body;
        client.Get(server.Url("/second"), [&](const HttpResponse& s) { bodies += s.body; });
    });
    ASSERT_TRUE(StepUntil([&] { return bodies.size() == 2; }));
    EXPECT_EQ(bodies, "12");
}

TEST_F(HttpClientTest, ACallbackThatThrowsDoesNotLoseTheOthers) {
    server.Route("/doc", {200, "x"});
    int delivered = 0;
    client.Get(server.Url("/doc"), [&](const HttpResponse&) {
        ++delivered;
        throw std::runtime_error("game code failed");
    });
    client.Get(server.Url("/doc"), [&](const HttpResponse&) { ++delivered; });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool thrown = false;
    // The exception leaves through Step, so the loop catches it and keeps stepping until both
    // callbacks have run or 10 s have passed. The two requests may finish in either order or in
    // the same frame; the other one must be delivered in each case.
    while (delivered < 2 && std::chrono::steady_clock::now() < deadline) {
        try {
            Step();
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(delivered, 2);
}

class HttpsTest : public HttpClientTest {
  protected:
    test::TempFolder folder;
    test::TestCertificate certificate = test::MakeTestCertificate(folder.Path(), "loopback", "IP:127.0.0.1");
    std::filesystem::path root = folder.Path() / "www";

    HttpsTest() { test::WriteTextFile(root / "Adc" / "doc.json", "{\"secure\": true}"); }
};

TEST_F(HttpsTest, ATestCertificateIsTrustedOnlyThroughTheCaSetting) {
    test::LoopbackHttpsServer https(certificate, root, folder.Path() / "s_server.log");

    // A self-signed certificate is its own authority, so naming it as the CA file is enough for it
    // to verify.
    client.settings.caFile = certificate.cert.string();
    const HttpResponse trusted = Fetch(https.Url("/Adc/doc.json"));
    EXPECT_TRUE(trusted.Ok()) << trusted.error;
    EXPECT_EQ(trusted.body, "{\"secure\": true}");

    client.settings.caFile.clear();  // the system's authorities do not know it
    // Server and certificate are the same as before, so the failure comes from the setting alone.
    // It also shows that a changed setting counts for the next request.
    const HttpResponse untrusted = Fetch(https.Url("/Adc/doc.json"));
    EXPECT_EQ(untrusted.outcome, HttpOutcome::ConnectionError);
    EXPECT_EQ(untrusted.body, "");
}

TEST_F(HttpsTest, ATrustedCertificateForAnotherHostIsRefused) {
    const test::TestCertificate elsewhere =
        test::MakeTestCertificate(folder.Path(), "elsewhere", "DNS:config.worldbreaker.example");
    test::LoopbackHttpsServer https(elsewhere, root, folder.Path() / "s_server.log");
    client.settings.caFile = elsewhere.cert.string();
    const HttpResponse response = Fetch(https.Url("/Adc/doc.json"));
    EXPECT_EQ(response.outcome, HttpOutcome::ConnectionError);
    EXPECT_EQ(response.body, "");
}

// Used to follow the redirect down to plain http.
TEST_F(HttpsTest, AnHttpsRequestNeverFollowsARedirectToPlainHttp) {
    client.settings.caFile = certificate.cert.string();
    test::LoopbackHttpsServer https(certificate, root, folder.Path() / "s_server.log",
                                    test::LoopbackHttpsServer::Files::WholeResponses);
    // Written out in full, since this server sends each file as it stands, status line and headers
    // included.
    const auto redirectTo = [](const std::string& location) {
        return "HTTP/1.0 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
    };
    server.Route("/plain.json", {200, "{\"secure\": false}"});
    test::WriteTextFile(root / "down", redirectTo(server.Url("/plain.json")));
    test::WriteTextFile(root / "DOWN", redirectTo("HTTP://" + server.Url("/plain.json").substr(7)));
    test::WriteTextFile(root / "across", redirectTo(https.Url("/secure.json")));
    test::WriteTextFile(root / "secure.json",
                        "HTTP/1.0 200 OK\r\nContent-Length: 16\r\n\r\n{\"secure\": true}");

    for (const char* path : {"/down", "/DOWN"}) {
        const HttpResponse refused = Fetch(https.Url(path));
        EXPECT_EQ(refused.outcome, HttpOutcome::ConnectionError) << path;
        EXPECT_EQ(refused.body, "") << path;
        EXPECT_NE(refused.error, "") << path;
    }
    // The plain server notes a path before it answers, so an empty list means that no request was
    // read at all, not just that a reply was thrown away.
    EXPECT_TRUE(server.Requests().empty()) << "the plain server is never asked";

    // Redirects that stay on https, or go up to it, are followed.
    const HttpResponse across = Fetch(https.Url("/across"));
    EXPECT_TRUE(across.Ok()) << across.error;
    EXPECT_EQ(across.body, "{\"secure\": true}");
    server.Route("/up", {302, "", "text/plain", "Location: " + https.Url("/secure.json") + "\r\n"});
    const HttpResponse up = Fetch(server.Url("/up"));
    EXPECT_TRUE(up.Ok()) << up.error;
    EXPECT_EQ(up.body, "{\"secure\": true}");
}

}  // namespace
}  // namespace wb
