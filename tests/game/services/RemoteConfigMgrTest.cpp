/*
 * Runs downloads and the remote configuration against servers on the local machine, with the
 * engine stepped frame by frame. ServerMgr fetches a URL in a routine and passes the outcome and
 * the body to a callback. RemoteConfigMgr fills one record per platform: LoadDefaultConfig from
 * the text stored in PrefsMgr or else from built-in values, UpdateConfig from two downloaded
 * documents. A download that is accepted changes both the record and the stored text, one that is
 * not changes neither. The tests set configHost before UpdateConfig and call LoadDefaultConfig
 * first, so that there is a known state to compare with.
 */
#include "game/services/RemoteConfigMgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "../../engine/net/LoopbackServers.h"
#include "../../engine/prefs/TempDataFolder.h"
#include "EngineFixture.h"
#include "GameManagerHost.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/GameMgr.h"
#include "game/services/PrefsMgr.h"
#include "game/services/ServerMgr.h"

namespace wb {
namespace {


using namespace std::chrono_literals;

class ServicesTest : public test::EngineFixture {
  protected:
    // The body runs after the members declared further down are initialised, so gameMgr already
    // refers to the manager on its node. Each service gets that same GameMgr, through which the
    // tests reach them all.
    ServicesTest() {
        gameMgr.prefsMgr = std::make_unique<PrefsMgr>(gameMgr);
        gameMgr.serverMgr = std::make_unique<ServerMgr>(gameMgr);
        gameMgr.remoteConfigMgr = std::make_unique<RemoteConfigMgr>(gameMgr);
        Step();
    }

    struct Result {
        HttpRequestCallback outcome;
        std::string text;
    };
    // Turns the callback into a return value by stepping frames until it has fired. If it never
    // does, the substitute text "no answer" makes tests that expect an error with an empty text
    // fail as well.
    Result Download(const std::string& url) {
        std::optional<Result> result;
        int calls = 0;
        gameMgr.serverMgr->DownloadFromURL(url, [&](HttpRequestCallback outcome, const std::string& text) {
            result = Result{outcome, text};
            ++calls;
        });
        EXPECT_TRUE(StepUntil([&] { return result.has_value(); })) << url;
        // A few more frames, so that a second callback would show up in the count.
        Step(3);
        EXPECT_EQ(calls, 1);
        return result.value_or(Result{HttpRequestCallback::Error, "no answer"});
    }

    // Keeps the stored preferences in a temporary folder, so each test starts with nothing stored.
    test::TempDataFolder folder;
    test::LoopbackHttpServer server;
    Node& node = world().CreateNode("GameMgr");
    GameMgr& gameMgr = test::ManagerHost(node);
    RemoteConfigMgr& remote() { return *gameMgr.remoteConfigMgr; }
    PrefsMgr& prefs() { return *gameMgr.prefsMgr; }
};

TEST_F(ServicesTest, ADownloadCallsBackOnceWithTheBodyOrAnError) {
    server.Route("/ok", {200, "body\r\n"});
    const Result ok = Download(server.Url("/ok"));
    EXPECT_EQ(ok.outcome, HttpRequestCallback::Success);
    // The line ending arrives untouched, which matters because configuration documents are stored
    // as received.
    EXPECT_EQ(ok.text, "body\r\n");

    server.Route("/missing", {404, "<html>gone</html>", "text/html"});
    const Result missing = Download(server.Url("/missing"));
    EXPECT_EQ(missing.outcome, HttpRequestCallback::Error);
    // The body of the 404 page is dropped, so a caller cannot take an error page for content.
    EXPECT_EQ(missing.text, "");

    // Nothing listens on this port, so there is no HTTP status at all; the caller sees the same
    // outcome as for the 404.
    const Result refused = Download("http://127.0.0.1:" + std::to_string(test::UnusedLoopbackPort()) + "/");
    EXPECT_EQ(refused.outcome, HttpRequestCallback::Error);
    EXPECT_EQ(refused.text, "");
}

TEST_F(ServicesTest, ADownloadIsARoutineOnTheGameManagersNode) {
    test::LoopbackHttpServer::Response silent;
    // The server leaves the request unanswered, which keeps the download in flight for as long as
    // the test needs.
    silent.hang = true;
    server.Route("/slow", silent);
    bool called = false;
    const RoutineHandle handle = gameMgr.serverMgr->DownloadFromURL(
        server.Url("/slow"), [&](HttpRequestCallback, const std::string&) { called = true; });
    Step(5);
    EXPECT_TRUE(handle.IsRunning());
    EXPECT_EQ(HttpClient::Get().Pending(), 1u);
    // Deactivating the node stops the routine, and the request goes with it.
    node.SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(HttpClient::Get().Pending(), 0u);
    // Frames after the stop, in which a late callback would still have a chance to run.
    Step(5);
    EXPECT_FALSE(called);
}

TEST_F(ServicesTest, AnUnfinishedDownloadEndsQuietlyWithTheEngine) {
    test::LoopbackHttpServer::Response silent;
    silent.hang = true;
    server.Route("/slow", silent);
    // The failure is raised inside the callback because the engine ends after the test body, where
    // no later check could notice it. The lambda captures nothing, as locals of the body are gone
    // by then.
    gameMgr.serverMgr->DownloadFromURL(server.Url("/slow"), [](HttpRequestCallback, const std::string&) {
        ADD_FAILURE() << "called back while the engine shut down";
    });
    Step(3);
    EXPECT_EQ(HttpClient::Get().Pending(), 1u);
    // The fixture's engine goes away with the request in flight: no callback, no leak.
}

TEST_F(ServicesTest, WithoutACallbackTheResultIsDropped) {
    server.Route("/ok", {200, "x"});
    const RoutineHandle handle = gameMgr.serverMgr->DownloadFromURL(server.Url("/ok"));
    // With no callback, the routine's handle is what shows that the download has ended.
    EXPECT_TRUE(StepUntil([&] { return !handle.IsRunning(); }));
    EXPECT_EQ(HttpClient::Get().Pending(), 0u);
}

TEST_F(ServicesTest, HttpsWithATestCertificateSucceedsOnlyWhenTrustedThroughTheCaSetting) {
    test::TempFolder certs;
    const test::TestCertificate certificate =
        test::MakeTestCertificate(certs.Path(), "loopback", "IP:127.0.0.1");
    // The folders below www mirror the path of the URL, so the server finds the file under /Adc/.
    test::WriteTextFile(certs.Path() / "www" / "Adc" / "quarmel_android.json", R"({"admob_show_inter": 0})");
    test::LoopbackHttpsServer https(certificate, certs.Path() / "www", certs.Path() / "s_server.log");

    const Result untrusted = Download(https.Url("/Adc/quarmel_android.json"));
    EXPECT_EQ(untrusted.outcome, HttpRequestCallback::Error);
    EXPECT_EQ(untrusted.text, "");

    // The only change between two downloads of the same URL, so it alone decides between error and
    // success. It also takes effect on a client that has already made a request.
    HttpClient::Get().settings.caFile = certificate.cert.string();
    const Result trusted = Download(https.Url("/Adc/quarmel_android.json"));
    EXPECT_EQ(trusted.outcome, HttpRequestCallback::Success);
    EXPECT_EQ(trusted.text, R"({"admob_show_inter": 0})");

    // The whole refresh over HTTPS.
    remote().settings.configHost = https.Origin();
    // Sets admob_show_inter to its built-in 1, so the 0 checked at the end can only come from the
    // download.
    remote().LoadDefaultConfig();
    remote().UpdateConfig();
    // Only the Android document was put on this server, so the wait looks at the Android text; it
    // is empty until a document is accepted.
    EXPECT_TRUE(StepUntil([&] { return prefs().AndroidConfig() != ""; }));
    EXPECT_EQ(remote().Android_config.admob_show_inter, 0);
}

TEST_F(ServicesTest, AFreshInstallationHasTheBuiltInDefaults) {
    remote().LoadDefaultConfig();
    const auto& android = remote().Android_config;
    EXPECT_EQ(android.admob_show_banner, 1);
    EXPECT_EQ(android.admob_show_inter, 1);
    EXPECT_EQ(android.admob_show_native, 1);
    EXPECT_EQ(android.admob_show_reward, 1);
    EXPECT_EQ(android.inter_start, 0);
    EXPECT_EQ(android.inter_delay, 60);
    EXPECT_EQ(android.banner_reload, 0);
    EXPECT_EQ(android.admob_banner, remote().settings.android.banner);
    EXPECT_EQ(android.admob_inter, remote().settings.android.inter);
    EXPECT_EQ(android.admob_reward, remote().settings.android.reward);
    // There is no built-in native unit, although the flag that shows native ads is on.
    EXPECT_EQ(android.admob_native, "");
    EXPECT_EQ(android.version_name, "");
    EXPECT_EQ(android.update_mode, 0);

    const auto& ios = remote().Ios_config;
    EXPECT_EQ(ios.admob_show_banner, 1);
    EXPECT_EQ(ios.admob_show_inter, 1);
    EXPECT_EQ(ios.admob_show_reward, 1);
    EXPECT_EQ(ios.inter_delay, 60);
    // The platforms differ here: 60 on iOS, 0 on Android. Later tests use this to tell whose
    // defaults were applied.
    EXPECT_EQ(ios.banner_reload, 60);
    EXPECT_EQ(ios.admob_banner, remote().settings.ios.banner);
    EXPECT_NE(ios.admob_banner, android.admob_banner);
    // Plausible unit identifiers of the ad network: publisher-qualified.
    for (const std::string& id :
         {android.admob_banner, android.admob_inter, android.admob_reward, ios.admob_reward}) {
        // A search from the end limited to position 0 matches only at the very start, so this
        // tests for a prefix.
        EXPECT_EQ(id.rfind("ca-app-pub-", 0), 0u) << id;
        EXPECT_NE(id.find('/'), std::string::npos) << id;
    }
    EXPECT_EQ(remote().settings.configHost.rfind("https://", 0), 0u);
}

TEST_F(ServicesTest, AStoredDocumentReplacesTheRecordAsAWhole) {
    prefs().AndroidConfig(R"({"admob_show_inter": 0})");
    remote().LoadDefaultConfig();
    const auto& android = remote().Android_config;
    EXPECT_EQ(android.admob_show_inter, 0);
    EXPECT_EQ(android.admob_show_banner, 0);
    EXPECT_EQ(android.admob_show_reward, 0);
    // Missing from the stored document, so it is 0 and not the built-in 60. Built-in values are
    // not merged into a document that leaves fields out.
    EXPECT_EQ(android.inter_delay, 0);
    EXPECT_EQ(android.admob_banner, "");
    // The other platform keeps its defaults.
    EXPECT_EQ(remote().Ios_config.admob_show_inter, 1);
    EXPECT_EQ(remote().Ios_config.banner_reload, 60);

    prefs().IOSConfig(R"({"banner_reload": 15, "admob_show_banner": 1})");
    // Loading again replaces what the first call put in the record; inter_delay drops from 60 to 0
    // because the new text lacks it.
    remote().LoadDefaultConfig();
    EXPECT_EQ(remote().Ios_config.banner_reload, 15);
    EXPECT_EQ(remote().Ios_config.admob_show_banner, 1);
    EXPECT_EQ(remote().Ios_config.inter_delay, 0);
}

// Used to keep the defaults without a word in the log.
TEST_F(ServicesTest, AStoredTextThatIsNoDocumentKeepsTheDefaultsAndSaysSo) {
    // 100,000 arrays inside an object, far beyond the 64 levels the parser accepts.
    const std::string deep = "{\"a\": " + std::string(100'000, '[') + std::string(100'000, ']') + "}";
    for (const std::string& stored :
         {std::string("not json"), std::string("<html></html>"), std::string("[1]"), deep}) {
        prefs().AndroidConfig(stored);
        prefs().IOSConfig(stored);
        LogCapture log;
        remote().LoadDefaultConfig();
        // Only the first 20 characters go into the message, as the deep text is over 200,000
        // characters long.
        EXPECT_EQ(remote().Android_config.admob_show_inter, 1) << stored.substr(0, 20);
        EXPECT_EQ(remote().Android_config.inter_delay, 60) << stored.substr(0, 20);
        EXPECT_EQ(remote().Ios_config.banner_reload, 60) << stored.substr(0, 20);
        EXPECT_TRUE(log.Contains("\"android_config\" is not a configuration document"))
            << stored.substr(0, 20);
        EXPECT_TRUE(log.Contains("\"ios_config\" is not a configuration document")) << stored.substr(0, 20);
        EXPECT_TRUE(log.Contains("keeping the built-in defaults"));
        // The stored text itself is left as it is.
        EXPECT_EQ(prefs().AndroidConfig(), stored);
    }
}

// One field of an unexpected type used to reject the whole document: interstitials stayed on.
TEST_F(ServicesTest, AStoredDocumentWithOddFieldsIsReadFieldByField) {
    prefs().AndroidConfig(
        R"({"admob_show_inter": false, "admob_show_banner": 1.0, "inter_delay": "soon", "admob_reward": null})");
    LogCapture log;
    remote().LoadDefaultConfig();
    const auto& android = remote().Android_config;
    EXPECT_EQ(android.admob_show_inter, 0) << "the server turned interstitials off";
    EXPECT_EQ(android.admob_show_banner, 1);
    EXPECT_EQ(android.inter_delay, 60) << "unreadable: the built-in default";
    EXPECT_EQ(android.admob_reward, "") << "null reads as missing";
    EXPECT_EQ(android.admob_show_reward, 0) << "missing";
    EXPECT_TRUE(log.Contains("\"inter_delay\""));
    // Only "soon" is reported. The boolean, the 1.0 and the null are all readable and leave no
    // trace in the log.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(ServicesTest, UpdateConfigAppliesAndStoresWhatArrivesExactly) {
    // Spacing, mixed line endings and an unknown key make the text differ from anything written
    // out anew from the record.
    const std::string android = "{ \"admob_show_inter\" : 0,\r\n  \"inter_delay\": 90, \"extra\": [true] }\n";
    server.Route("/Adc/quarmel_android.json", {200, android});
    server.Route("/Adc/quarmel_ios.json", {404, "<html>Not Found</html>", "text/html"});
    // A value other than the built-in 60, so a failed download that reset the record would be
    // noticed.
    prefs().IOSConfig(R"({"banner_reload": 15})");
    remote().settings.configHost = server.Origin();
    remote().LoadDefaultConfig();
    const ModelConfigGameServer iosBefore = remote().Ios_config;

    remote().UpdateConfig();
    // Both requests go out in the same frame, the Android one first.
    EXPECT_EQ(HttpClient::Get().Pending(), 2u);
    // Both conditions are needed: no request is pending before one has started either, and the
    // server's count shows that both arrived.
    ASSERT_TRUE(StepUntil([&] { return HttpClient::Get().Pending() == 0 && server.Requests().size() == 2; }));
    // A request that is no longer pending may not have been handled yet; these frames let the
    // routines act on the result.
    Step(3);
    EXPECT_EQ(server.Requests(),
              (std::vector<std::string>{"/Adc/quarmel_android.json", "/Adc/quarmel_ios.json"}));

    EXPECT_EQ(remote().Android_config.admob_show_inter, 0);
    EXPECT_EQ(remote().Android_config.inter_delay, 90);
    // The built-in value is 1. The download leaves the field out, so 0 shows that the whole record
    // was replaced.
    EXPECT_EQ(remote().Android_config.admob_show_banner, 0);
    EXPECT_EQ(prefs().AndroidConfig(), android);
    // A second store reads the file from disk, past anything the shared store holds in memory.
    EXPECT_EQ(PreferenceStore(folder.Path() / "prefs.json").GetString("android_config"), android);
    // The 404 changed nothing.
    EXPECT_EQ(remote().Ios_config, iosBefore);
    EXPECT_EQ(prefs().IOSConfig(), R"({"banner_reload": 15})");

    // The next run starts from the stored document.
    RemoteConfigMgr nextRun(gameMgr);
    // This manager has a record of its own and has downloaded nothing, so an equal record must
    // come from the stored text.
    nextRun.LoadDefaultConfig();
    EXPECT_EQ(nextRun.Android_config, remote().Android_config);
}

TEST_F(ServicesTest, ADownloadedDocumentWithOddFieldsIsAppliedAndStoredAsReceived) {
    const std::string android =
        "{\"admob_show_inter\": false, \"inter_delay\": 30.0, \"admob_banner\": null,\n"
        " \"version_code\": \"7\"}";
    server.Route("/Adc/quarmel_android.json", {200, android});
    // The text "later" is no number, so banner_reload falls back to 60, while true fills the flag
    // as 1.
    server.Route("/Adc/quarmel_ios.json", {200, R"({"banner_reload": "later", "admob_show_reward": true})"});
    remote().settings.configHost = server.Origin();
    remote().LoadDefaultConfig();
    LogCapture log;
    remote().UpdateConfig();
    // Both texts start out empty, so two non-empty ones mean that both documents have been
    // accepted.
    ASSERT_TRUE(StepUntil([&] { return prefs().AndroidConfig() != "" && prefs().IOSConfig() != ""; }));
    EXPECT_EQ(remote().Android_config.admob_show_inter, 0);
    EXPECT_EQ(remote().Android_config.inter_delay, 30);
    EXPECT_EQ(remote().Android_config.admob_banner, "");
    EXPECT_EQ(remote().Ios_config.admob_show_reward, 1);
    EXPECT_EQ(remote().Ios_config.banner_reload, 60) << "the iOS record's built-in default";
    EXPECT_TRUE(log.Contains("\"version_code\""));
    EXPECT_TRUE(log.Contains("\"banner_reload\""));
    // The unusable version_code stays in the stored text; only the record leaves it out.
    EXPECT_EQ(prefs().AndroidConfig(), android);
}

TEST_F(ServicesTest, AnHtmlPageWithStatus200ChangesNothing) {
    server.Route("/Adc/quarmel_android.json", {200, "<html><body>Maintenance</body></html>", "text/html"});
    server.Route("/Adc/quarmel_ios.json", {200, "{\"admob_show_reward\": 0"});  // cut short
    // The delay of 30 differs from the built-in 60, so falling back to the defaults would not pass
    // for leaving the record alone.
    const std::string stored = R"({"admob_show_inter": 1, "admob_show_banner": 1, "inter_delay": 30})";
    prefs().AndroidConfig(stored);
    remote().settings.configHost = server.Origin();
    remote().LoadDefaultConfig();
    const ModelConfigGameServer androidBefore = remote().Android_config;
    const ModelConfigGameServer iosBefore = remote().Ios_config;

    LogCapture log;
    remote().UpdateConfig();
    ASSERT_TRUE(StepUntil([&] { return HttpClient::Get().Pending() == 0 && server.Requests().size() == 2; }));
    Step(3);
    EXPECT_EQ(remote().Android_config, androidBefore);
    EXPECT_EQ(remote().Ios_config, iosBefore);
    EXPECT_EQ(prefs().AndroidConfig(), stored);
    // Nothing was stored for iOS before, and the cut-off document must not be stored now.
    EXPECT_EQ(prefs().IOSConfig(), "");
    // A refused download is logged under its file name, a refused stored text under its preference
    // key.
    EXPECT_TRUE(log.Contains("quarmel_android.json is not a configuration document"));
}

}  // namespace
}  // namespace wb
