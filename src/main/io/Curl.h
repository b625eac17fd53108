// One HTTP request through libcurl, which is loaded at run time: method, URL, headers
// and body go in; the response text and status code come out. Only http and https
// URLs are fetched, responses are bounded in size and every transfer in time, and the
// exit sequence can cancel transfers still running before the library is cleaned up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

enum class RequestType : int32_t {
    INVALID = -1,
    POST = 0,
    GET = 1,
    PUT = 2,
    DELETE = 3,
    HEAD = 4,
    OPTIONS = 5,
};

class Curl {
public:
    static constexpr long CONNECT_TIMEOUT_MILLISECONDS = 10000;
    static constexpr long TIMEOUT_MILLISECONDS = 30000;
    // A larger response is dropped: the response is held in memory as one text.
    static constexpr size_t DEFAULT_MAX_RESPONSE_BYTES = 16u * 1024u * 1024u;

    // Loads the library and resolves its functions, once; true when requests can run.
    static bool globalInit();
    // Cancels the transfers still running, waits for them and cleans the library up;
    // requests made afterwards fail as without the library.
    static bool globalCleanup();
    static bool isAvailable();

    // "POST"/"HTTP_POST" ... "OPTIONS"/"HTTP_OPTIONS", exactly; anything else is INVALID
    // (with a WARNING), and such a request is refused.
    static RequestType getRequestType(const std::string &type);
    static std::string getRequestType(RequestType type);

    Curl() = default;
    ~Curl();
    Curl(const Curl &) = delete;
    Curl &operator=(const Curl &) = delete;

    bool init();
    bool cleanup();
    void setup(RequestType type, const std::string &url);
    void addHeader(const std::string &name, const std::string &value);
    // Performs the request set up last (blocking) and records the response.
    void send(const std::string &body);
    const std::string &getResponse() const { return response; }
    long getResponseCode() const { return responseCode; }

    // For demos and tests that need other bounds than the defaults.
    void setTimeouts(long connectMilliseconds, long totalMilliseconds);
    void setMaxResponseSize(size_t bytes) { maxResponseBytes = bytes; }

private:
    // With the library lock held.
    bool initLocked();
    void releaseHandle();
    static size_t writeCallback(char *data, size_t size, size_t count, void *target);
    static int progressCallback(void *target, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                                int64_t uploaded);

    std::map<std::string, std::string> headers;
    std::string response;
    long responseCode = 0;
    void *handle = nullptr;
    RequestType requestType = RequestType::INVALID;
    std::string url;
    long connectTimeout = CONNECT_TIMEOUT_MILLISECONDS;
    long totalTimeout = TIMEOUT_MILLISECONDS;
    size_t maxResponseBytes = DEFAULT_MAX_RESPONSE_BYTES;
    bool responseTooLarge = false;
};
