// See HttpTestServer.h.
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

namespace {

// send may write fewer bytes than asked, so this loops until all are out. MSG_NOSIGNAL makes a
// closed peer return an error instead of raising SIGPIPE, and any error or zero-byte write gives
// false.
bool sendAll(int fd, const char *data, size_t length) {
    while (length > 0) {
        ssize_t sent = send(fd, data, length, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

std::string lowerCase(std::string text) {
    // Passing each char through unsigned char keeps tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string &text) {
    size_t first = text.find_first_not_of(" \t");
    // The end also skips \r, so "  text/plain\r" becomes "text/plain", and text that is all blanks
    // gives an empty string.
    size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

}  // namespace

HttpTestServer::HttpTestServer() {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The server listens on loopback only, and the zeroed port asks the kernel for a free one,
    // which getsockname then reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    listen(listener, 16);
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    acceptThread = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    stopping = true;
    // shutdown wakes a poll that is waiting on the listener, and the accept loop also checks
    // stopping every 50 ms.
    shutdown(listener, SHUT_RDWR);
    // Connection threads are joined only after the accept thread has ended, because that thread is
    // the only one that adds to connections.
    acceptThread.join();
    for (std::thread &connection : connections) {
        connection.join();
    }
    close(listener);
}

std::string HttpTestServer::url(const std::string &path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::vector<RecordedRequest> HttpTestServer::waitForRequests(size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    // Returns after 10 s even when fewer requests have come in; the copy is taken while the lock
    // is held.
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return requests.size() >= count; });
    return requests;
}

void HttpTestServer::acceptLoop() {
    while (!stopping) {
        pollfd entry{listener, POLLIN, 0};
        // The 50 ms poll bounds how long the loop takes to notice stopping.
        if (poll(&entry, 1, 50) <= 0) {
            continue;
        }
        int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        connections.emplace_back([this, client] { serve(client); });
    }
}

void HttpTestServer::serve(int client) {
    std::string data;
    char buffer[65536];
    RecordedRequest request;
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    // Chunks are read until both the header end and the announced body length have arrived, or
    // until the peer closes or the server stops.
    while (!stopping) {
        pollfd entry{client, POLLIN, 0};
        if (poll(&entry, 1, 50) <= 0) {
            continue;
        }
        ssize_t count = recv(client, buffer, sizeof(buffer), 0);
        if (count <= 0) {
            break;
        }
        data.append(buffer, static_cast<size_t>(count));
        // The headers are parsed once, on the first chunk that holds the blank line; for example,
        // "POST /echo HTTP/1.1" gives method POST and path /echo.
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            size_t lineEnd = data.find("\r\n");
            std::string line = data.substr(0, lineEnd);
            size_t space = line.find(' ');
            request.method = line.substr(0, space);
            request.path = line.substr(space + 1, line.find(' ', space + 1) - space - 1);
            for (size_t at = lineEnd + 2; at < headerEnd;) {
                size_t next = data.find("\r\n", at);
                std::string header = data.substr(at, next - at);
                size_t colon = header.find(':');
                // Lower-casing the names lets lookups such as content-length match any case the
                // client sent.
                request.headers[lowerCase(header.substr(0, colon))] = trim(header.substr(colon + 1));
                at = next + 2;
            }
            if (request.headers.count("content-length")) {
                contentLength = std::stoul(request.headers["content-length"]);
            }
            // A client that sent Expect waits for 100 Continue before it sends its body.
            if (request.headers.count("expect")) {
                const char *goOn = "HTTP/1.1 100 Continue\r\n\r\n";
                sendAll(client, goOn, strlen(goOn));
            }
        }
        // The body starts 4 bytes past headerEnd, after the blank line; headers ending at 40 with
        // a length of 5 need 49 bytes.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) {
            request.body = data.substr(headerEnd + 4, contentLength);
            break;
        }
    }
    // A connection that never finished its headers is closed without being recorded or answered.
    if (headerEnd == std::string::npos) {
        close(client);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
    }
    // Notifying after the lock is released is enough, because waitForRequests checks the count
    // again under the lock.
    changed.notify_all();

    int status = 200;
    std::string body;
    size_t bodyLength = 0;
    if (request.path.rfind("/status/", 0) == 0) {
        // For example, /status/404 answers 404 with the body "status 404".
        status = std::stoi(request.path.substr(8));
        body = "status " + std::to_string(status);
    } else if (request.path == "/echo") {
        body = request.method + " " + request.body;
    } else if (request.path.rfind("/bytes/", 0) == 0) {
        const std::string hex = request.path.substr(7);
        // Each byte takes two hex digits, and a trailing odd digit is ignored.
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            body.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
    } else if (request.path == "/silent") {
        while (!stopping) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        close(client);
        return;
    }
    // /big announces BIG_BODY_BYTES and streams them below. Every other path, /empty included,
    // announces the size of its body string, which is 0 for /empty.
    bodyLength = request.path == "/big" ? BIG_BODY_BYTES : body.size();
    if (request.method == "HEAD") {
        bodyLength = 100000;
    }
    std::string head = "HTTP/1.1 " + std::to_string(status) + " Test\r\nContent-Length: " +
                       std::to_string(bodyLength) + "\r\nConnection: close\r\n\r\n";
    bool ok = sendAll(client, head.data(), head.size());
    if (request.method == "HEAD") {
        // The connection stays open: a client that waited for the announced body would
        // wait until its time-out.
        while (!stopping) {
            pollfd entry{client, POLLIN, 0};
            if (poll(&entry, 1, 50) > 0 && recv(client, buffer, sizeof(buffer), 0) <= 0) {
                break;
            }
        }
    } else {
        if (request.path == "/big") {
            std::string chunk(1024 * 1024, 'x');
            // Sending stops at a failed write or when the server stops; 50 MiB is exactly 50
            // chunks of 1 MiB.
            for (size_t sent = 0; ok && sent < BIG_BODY_BYTES && !stopping; sent += chunk.size()) {
                ok = sendAll(client, chunk.data(), chunk.size());
            }
        } else {
            sendAll(client, body.data(), body.size());
        }
    }
    // SHUT_WR marks the end of the response for the client before the socket is closed.
    shutdown(client, SHUT_WR);
    close(client);
}
