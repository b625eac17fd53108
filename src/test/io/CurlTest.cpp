// HTTP requests through the run-time loaded libcurl against a local server: every
// method with headers and body, status codes, HEAD, time-outs, a 50 MB response, URLs
// that must not be fetched, unreachable hosts, and cancellation at clean-up.
#include "Logger.h"
#include "Settings.h"
#include "io/Curl.h"
#include "support/HttpTestServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Fixture for every test below. Each test gets its own local server, because gtest builds the
// fixture anew per test, so `waitForRequests` counts only that test's requests. Each test also
// gets a freshly initialised libcurl.
class CurlTest : public ::testing::Test {
protected:
    // Message boxes are off so warnings only go to the log. Trace level lets every entry reach the
    // captured output the tests search. The ASSERT stops the test before any request when global
    // initialisation fails.
    void SetUp() override {
        resetEngineState();
        LoggerSettings::getInstance().showMessageBox = false;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
        ASSERT_TRUE(Curl::globalInit());
    }

    // Pairs with `globalInit` in SetUp so the next test starts from a fresh global state.
    void TearDown() override { Curl::globalCleanup(); }

    // Performs one request; the log it wrote.
    static std::string request(Curl &curl, RequestType type, const std::string &url, const std::string &body = "") {
        // Both `setup` and `send` run inside the capture, so a warning from either one lands in
        // the returned text.
        return captureStandardOutput([&] {
            curl.setup(type, url);
            curl.send(body);
        });
    }

    HttpTestServer server;
};

TEST_F(CurlTest, EveryMethodReachesTheServerWithItsHeadersAndBody) {
    struct Case {
        RequestType type;
        const char *method;
        bool sendsBody;
    };
    // GET is the only case with `sendsBody` false, so the "payload" handed to `send` must not
    // reach the server for GET.
    const Case cases[] = {{RequestType::POST, "POST", true},
                          {RequestType::GET, "GET", false},
                          {RequestType::PUT, "PUT", true},
                          {RequestType::DELETE, "DELETE", true},
                          {RequestType::OPTIONS, "OPTIONS", true}};
    Curl curl;  // one handle, reused as scripts' requests are not, to catch leftovers
    // `count` grows by one per case. `waitForRequests(++count)` waits for every request so far,
    // and `back()` is the one just sent.
    size_t count = 0;
    for (const Case &c : cases) {
        curl.setup(c.type, server.url("/echo"));
        curl.addHeader("X-Engine", "first");
        // The same header is added twice; the test expects the server's map to hold the second
        // value. Because the handle is reused, a header left from the previous case would show up
        // as a wrong value here.
        curl.addHeader("X-Engine", std::string("for ") + c.method);
        curl.addHeader("Content-Type", "text/plain");
        curl.send("payload");
        std::vector<RecordedRequest> requests = server.waitForRequests(++count);
        ASSERT_EQ(requests.size(), count);
        const RecordedRequest &received = requests.back();
        EXPECT_EQ(received.method, c.method);
        // Header names in the recorded map are lower-case, hence "x-engine" and not "X-Engine".
        EXPECT_EQ(received.headers.at("x-engine"), std::string("for ") + c.method);
        EXPECT_EQ(received.body, c.sendsBody ? "payload" : "") << c.method;
        // Content-Length must be present exactly when a body is sent. GET follows POST on the same
        // handle, so a POST body left on the handle would fail here for GET.
        EXPECT_EQ(received.headers.count("content-length") > 0, c.sendsBody) << c.method;
        EXPECT_EQ(curl.getResponseCode(), 200);
        // `/echo` answers "<METHOD> <body>", e.g. "PUT payload", and "GET " with a trailing space
        // for GET.
        EXPECT_EQ(curl.getResponse(), std::string(c.method) + " " + (c.sendsBody ? "payload" : ""));
    }
}

TEST_F(CurlTest, StatusCodesAndEmptyBodiesComeBackAsSent) {
    Curl curl;
    // `/status/<n>` answers with code n and the body "status n"; the 302 comes back as the code
    // itself.
    request(curl, RequestType::GET, server.url("/status/404"));
    EXPECT_EQ(curl.getResponseCode(), 404);
    EXPECT_EQ(curl.getResponse(), "status 404");
    request(curl, RequestType::GET, server.url("/status/302"));
    EXPECT_EQ(curl.getResponseCode(), 302);
    // An empty body also follows a failure, so the 200 is what marks this as a real empty
    // response.
    request(curl, RequestType::POST, server.url("/empty"), "ignored");
    EXPECT_EQ(curl.getResponseCode(), 200);
    EXPECT_EQ(curl.getResponse(), "");
}

TEST_F(CurlTest, HeadDoesNotWaitForTheAnnouncedBody) {
    Curl curl;
    // Both time-outs are bounded, so a client that waited for the body the echo announces would
    // fail with a time-out instead of hanging.
    curl.setTimeouts(5000, 5000);
    std::string log = request(curl, RequestType::HEAD, server.url("/echo"));
    EXPECT_EQ(curl.getResponseCode(), 200) << log;
    EXPECT_EQ(curl.getResponse(), "");
    EXPECT_EQ(server.waitForRequests(1).at(0).method, "HEAD");
}

// The tests check three facts about matching. "HTTP_GET" and "DELETE" both map to a type, and
// conversion also runs from type to name. Lower-case "get" is INVALID with a warning, so matching
// is case-sensitive.
TEST_F(CurlTest, MethodNamesAreExactAndAnUnknownOneIsRefused) {
    EXPECT_EQ(Curl::getRequestType("HTTP_GET"), RequestType::GET);
    EXPECT_EQ(Curl::getRequestType("DELETE"), RequestType::DELETE);
    EXPECT_EQ(Curl::getRequestType(RequestType::OPTIONS), "OPTIONS");
    std::string log = captureStandardOutput([] { EXPECT_EQ(Curl::getRequestType("get"), RequestType::INVALID); });
    EXPECT_NE(log.find("WARNING:\nInvalid request type 'get'"), std::string::npos) << log;

    Curl refused;
    // "FETCH" yields INVALID. Sending with it logs "not sent" and leaves the response code at 0.
    log = request(refused, Curl::getRequestType("FETCH"), server.url("/echo"), "body");
    EXPECT_EQ(refused.getResponseCode(), 0);
    EXPECT_NE(log.find("not sent"), std::string::npos) << log;
    // Only the request after it reaches the server.
    Curl next;
    request(next, RequestType::GET, server.url("/echo"));
    // Exactly one recorded request, the GET, shows that the refused request never reached the
    // server.
    std::vector<RecordedRequest> requests = server.waitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
}

// A CR LF in a header value would start a new header line. The whole header is dropped with a
// warning, and neither its name nor the text after the break arrives. Other headers on the same
// request are still sent.
TEST_F(CurlTest, AHeaderWithALineBreakIsNotSent) {
    Curl curl;
    curl.setup(RequestType::GET, server.url("/echo"));
    curl.addHeader("X-Injected", "a\r\nX-Smuggled: 1");
    curl.addHeader("X-Fine", "yes");
    std::string log = captureStandardOutput([&] { curl.send(""); });
    const RecordedRequest received = server.waitForRequests(1).at(0);
    EXPECT_EQ(received.headers.count("x-injected"), 0u);
    EXPECT_EQ(received.headers.count("x-smuggled"), 0u);
    EXPECT_EQ(received.headers.at("x-fine"), "yes");
    EXPECT_NE(log.find("Header with a line break not sent. header:'X-Injected'"), std::string::npos) << log;
}

TEST_F(CurlTest, BadTargetsGiveAWarningNoResponseAndCodeZero) {
    // A port that was just free: nothing listens there.
    HttpTestServer *closed = new HttpTestServer();
    std::string closedUrl = closed->url("/echo");
    delete closed;
    struct Case {
        std::string url;
        const char *logged;
    };
    // The first three have no http or https scheme and are refused before any transfer. The last
    // three pass that check and fail inside curl: an unclosed IPv6 bracket, a host under the
    // reserved .invalid domain, and the closed port.
    const Case cases[] = {
        {"not a url", "Only http and https URLs are requested"},
        {"file:///etc/passwd", "Only http and https URLs are requested"},
        {"ftp://127.0.0.1/", "Only http and https URLs are requested"},
        {"http://[::1", "curl_easy_perform() failed: "},
        {"http://no-such-host.invalid/", "curl_easy_perform() failed: "},
        {closedUrl, "curl_easy_perform() failed: "},
    };
    for (const Case &c : cases) {
        // A fresh handle per case keeps one failure's state out of the next case.
        Curl curl;
        std::string log = request(curl, RequestType::GET, c.url);
        EXPECT_EQ(curl.getResponseCode(), 0) << c.url;
        EXPECT_EQ(curl.getResponse(), "") << c.url;
        EXPECT_NE(log.find(std::string("WARNING:\n") + c.logged), std::string::npos) << c.url << "\n" << log;
    }
}

TEST_F(CurlTest, ASilentServerEndsInTheTimeOut) {
    Curl curl;
    // `/silent` records the request but never answers, so the transfer ends when one of these
    // limits runs out. curl reports this as "Timeout was reached".
    curl.setTimeouts(2000, 300);
    std::string log = request(curl, RequestType::GET, server.url("/silent"));
    EXPECT_EQ(curl.getResponseCode(), 0);
    EXPECT_NE(log.find("curl_easy_perform() failed: Timeout was reached"), std::string::npos) << log;
}

TEST_F(CurlTest, AResponseAboveTheLimitIsDroppedAsAFailure) {
    Curl curl;
    // With the default limit the whole response is dropped, not cut short: code 0 and an empty
    // body.
    std::string log = request(curl, RequestType::GET, server.url("/big"));
    EXPECT_EQ(curl.getResponseCode(), 0);
    EXPECT_EQ(curl.getResponse(), "");
    EXPECT_NE(log.find("Response larger than 16777216 bytes dropped"), std::string::npos) << log;

    // Raising the limit to exactly the body size lets the same response through, so a response
    // equal to the limit is kept.
    curl.setMaxResponseSize(HttpTestServer::BIG_BODY_BYTES);
    request(curl, RequestType::GET, server.url("/big"));
    EXPECT_EQ(curl.getResponseCode(), 200);
    ASSERT_EQ(curl.getResponse().size(), HttpTestServer::BIG_BODY_BYTES);
    // The big body consists of 'x' bytes only, so any byte of another value means corrupted data.
    EXPECT_EQ(curl.getResponse().find_first_not_of('x'), std::string::npos);
}

TEST_F(CurlTest, CleanUpCancelsARunningTransferAndRefusesNewOnes) {
    Curl curl;
    std::string log;
    // The transfer blocks on `/silent` in its own thread. Waiting for the server to record it
    // ensures the clean-up below hits a running transfer.
    std::thread transfer([&] { log = request(curl, RequestType::GET, server.url("/silent")); });
    server.waitForRequests(1);
    EXPECT_TRUE(Curl::globalCleanup());
    // Joining before reading `log` is needed because the other thread writes it.
    transfer.join();
    EXPECT_EQ(curl.getResponseCode(), 0);
    EXPECT_NE(log.find("curl_easy_perform() failed: Operation was aborted by an application callback"),
              std::string::npos)
        << log;
    curl.cleanup();

    Curl later;
    // After global clean-up a new handle cannot initialise. It logs an error, and the server's
    // count stays at the one earlier request.
    log = request(later, RequestType::GET, server.url("/echo"));
    EXPECT_EQ(later.getResponseCode(), 0);
    EXPECT_NE(log.find("ERROR:\nCould not initialize curl"), std::string::npos) << log;
    EXPECT_EQ(server.waitForRequests(1).size(), 1u);
}

TEST_F(CurlTest, LoadingTheLibraryTurnsNetworkingOn) {
    // SetUp's successful `globalInit` is what precedes these checks. The networking setting reads
    // true, and `isAvailable` agrees.
    EXPECT_TRUE(DemoSettings::getInstance().networking);
    EXPECT_TRUE(Curl::isAvailable());
}

}  // namespace
