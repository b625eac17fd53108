// A small HTTP/1.1 server on 127.0.0.1 for the request tests, one thread per
// connection. It records every request and answers by path:
//   /status/<code>  that status, body "status <code>"
//   /echo           200, body "<method> <body>"
//   /bytes/<hex>    200, body the bytes the hex digits spell (any byte, NUL included)
//   /empty          200 with no body
//   /silent         never answers (until the server stops)
//   /big            200 with a body of 50 MB
// A HEAD request gets the headers of a 100000-byte body and no body, as HEAD should,
// on a connection left open until the client closes it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct RecordedRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

class HttpTestServer {
public:
    static constexpr size_t BIG_BODY_BYTES = 50u * 1024u * 1024u;

    HttpTestServer();
    ~HttpTestServer();

    int getPort() const { return port; }
    std::string url(const std::string &path) const;
    // Waits up to 10 s for `count` requests; the requests received so far.
    std::vector<RecordedRequest> waitForRequests(size_t count);

private:
    void acceptLoop();
    void serve(int client);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;
    std::vector<std::thread> connections;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<RecordedRequest> requests;
};
