// libcurl behind Curl, resolved at run time through the library loader. Every use of
// the resolved functions holds a shared lock, and the clean-up takes it exclusively
// after asking running transfers to stop (through the progress callback), so that no
// request thread calls into the library after its clean-up.
#include "io/Curl.h"

#include "Logger.h"
#include "Settings.h"
#include "io/LibraryLoader.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>

namespace {

using GlobalInitFunction = CURLcode (*)(long);
using SlistAppendFunction = curl_slist *(*)(curl_slist *, const char *);
using SlistFreeAllFunction = void (*)(curl_slist *);
using GlobalCleanupFunction = void (*)();
using EasyInitFunction = CURL *(*)();
using EasySetoptFunction = CURLcode (*)(CURL *, CURLoption, ...);
using EasyPerformFunction = CURLcode (*)(CURL *);
using EasyCleanupFunction = void (*)(CURL *);
using EasyStrerrorFunction = const char *(*)(CURLcode);
using EasyGetinfoFunction = CURLcode (*)(CURL *, CURLINFO, ...);

struct CurlFunctions {
    GlobalInitFunction globalInit = nullptr;
    SlistAppendFunction slistAppend = nullptr;
    SlistFreeAllFunction slistFreeAll = nullptr;
    GlobalCleanupFunction globalCleanup = nullptr;
    EasyInitFunction easyInit = nullptr;
    EasySetoptFunction easySetopt = nullptr;
    EasyPerformFunction easyPerform = nullptr;
    EasyCleanupFunction easyCleanup = nullptr;
    EasyStrerrorFunction easyStrerror = nullptr;
    EasyGetinfoFunction easyGetinfo = nullptr;
};

struct FunctionSlot {
    const char *name;
    void *CurlFunctions::*slot;
};

CurlFunctions functions;
bool resolved = false;
// Set while the library is being cleaned up: transfers abort and no new one starts.
std::atomic<bool> cancelling{false};
std::shared_mutex libraryLock;
// The requests holding a handle: the clean-up releases the handles of those still alive,
// since none may be used or released after it.
std::mutex liveMutex;
std::unordered_set<Curl *> liveRequests;

LibraryLoader &curlLibrary() {
    static LibraryLoader library("libcurl-x64");
    return library;
}

bool resolveAll() {
    LibraryLoader &library = curlLibrary();
    if (!library.isLoaded() && !library.load()) {
        return false;
    }
    CurlFunctions found;
    bool ok = library.resolve("curl_global_init", found.globalInit) &&
              library.resolve("curl_slist_append", found.slistAppend) &&
              library.resolve("curl_slist_free_all", found.slistFreeAll) &&
              library.resolve("curl_global_cleanup", found.globalCleanup) &&
              library.resolve("curl_easy_init", found.easyInit) &&
              library.resolve("curl_easy_setopt", found.easySetopt) &&
              library.resolve("curl_easy_perform", found.easyPerform) &&
              library.resolve("curl_easy_cleanup", found.easyCleanup) &&
              library.resolve("curl_easy_strerror", found.easyStrerror) &&
              library.resolve("curl_easy_getinfo", found.easyGetinfo);
    if (ok) {
        functions = found;
    }
    return ok;
}

struct RequestTypeName {
    const char *name;
    const char *longName;
    RequestType type;
};

const RequestTypeName REQUEST_TYPES[] = {
    {"POST", "HTTP_POST", RequestType::POST},       {"GET", "HTTP_GET", RequestType::GET},
    {"PUT", "HTTP_PUT", RequestType::PUT},          {"DELETE", "HTTP_DELETE", RequestType::DELETE},
    {"HEAD", "HTTP_HEAD", RequestType::HEAD},       {"OPTIONS", "HTTP_OPTIONS", RequestType::OPTIONS},
};

bool startsWithIgnoringCase(const std::string &text, const char *prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; i++) {
        if (i >= text.size() || tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// libcurl speaks many protocols (file, ftp, smtp, ...); a demo's requests are web requests.
bool isWebUrl(const std::string &url) {
    return startsWithIgnoringCase(url, "http://") || startsWithIgnoringCase(url, "https://");
}

// A line break in a header would start a header (or a request) of its own.
bool isSafeHeaderText(const std::string &text) {
    return text.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

bool Curl::globalInit() {
    std::unique_lock<std::shared_mutex> lock(libraryLock);
    if (resolved) {
        LOG_FATAL("Can init only once");
        return false;
    }
    DemoSettings &demo = DemoSettings::getInstance();
    if (resolveAll()) {
        functions.globalInit(CURL_GLOBAL_ALL);
        resolved = true;
        cancelling = false;
        demo.networking = true;
        return true;
    }
    functions = CurlFunctions();
    if (demo.networking) {
        LOG_ERROR("Could not initialize curl lib");
        demo.networking = false;
    } else {
        LOG_DEBUG("Did not initialize curl lib");
    }
    return false;
}

bool Curl::globalCleanup() {
    // Transfers see the flag within about a second and return; their threads hold the
    // shared lock until then.
    cancelling = true;
    std::unique_lock<std::shared_mutex> lock(libraryLock);
    if (resolved) {
        std::lock_guard<std::mutex> live(liveMutex);
        for (Curl *request : liveRequests) {
            request->releaseHandle();
        }
        liveRequests.clear();
        functions.globalCleanup();
    }
    functions = CurlFunctions();
    resolved = false;
    return true;
}

bool Curl::isAvailable() {
    std::shared_lock<std::shared_mutex> lock(libraryLock);
    return resolved && !cancelling;
}

RequestType Curl::getRequestType(const std::string &type) {
    for (const RequestTypeName &entry : REQUEST_TYPES) {
        if (type == entry.name || type == entry.longName) {
            return entry.type;
        }
    }
    LOG_WARNING("Invalid request type '%s', refusing the request", type.c_str());
    return RequestType::INVALID;
}

std::string Curl::getRequestType(RequestType type) {
    for (const RequestTypeName &entry : REQUEST_TYPES) {
        if (type == entry.type) {
            return entry.name;
        }
    }
    LOG_WARNING("Invalid request type, defaulting to empty");
    return "";
}

Curl::~Curl() {
    cleanup();
}

bool Curl::init() {
    std::shared_lock<std::shared_mutex> lock(libraryLock);
    return initLocked();
}

bool Curl::initLocked() {
    if (handle == nullptr && resolved && !cancelling) {
        handle = functions.easyInit();
        if (handle) {
            std::lock_guard<std::mutex> live(liveMutex);
            liveRequests.insert(this);
        }
    }
    if (handle == nullptr) {
        LOG_ERROR("Could not initialize curl");
        return false;
    }
    return true;
}

void Curl::releaseHandle() {
    functions.easyCleanup(handle);
    handle = nullptr;
}

bool Curl::cleanup() {
    std::shared_lock<std::shared_mutex> lock(libraryLock);
    if (handle) {
        std::lock_guard<std::mutex> live(liveMutex);
        liveRequests.erase(this);
        releaseHandle();
    }
    return true;
}

void Curl::setTimeouts(long connectMilliseconds, long totalMilliseconds) {
    connectTimeout = connectMilliseconds;
    totalTimeout = totalMilliseconds;
}

size_t Curl::writeCallback(char *data, size_t size, size_t count, void *target) {
    Curl *curl = static_cast<Curl *>(target);
    size_t bytes = size * count;
    if (curl->response.size() + bytes > curl->maxResponseBytes) {
        curl->responseTooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    curl->response.append(data, bytes);
    return bytes;
}

int Curl::progressCallback(void *, int64_t, int64_t, int64_t, int64_t) {
    return cancelling ? 1 : 0;
}

void Curl::setup(RequestType type, const std::string &url) {
    std::shared_lock<std::shared_mutex> lock(libraryLock);
    if (handle == nullptr && !initLocked()) {
        return;
    }
    headers.clear();
    requestType = type;
    this->url = url;
    auto set = functions.easySetopt;
    set(handle, CURLOPT_URL, url.c_str());
    set(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    set(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(handle, CURLOPT_CONNECTTIMEOUT_MS, connectTimeout);
    set(handle, CURLOPT_TIMEOUT_MS, totalTimeout);
    // Time-outs on other threads than the main one must not use signals.
    set(handle, CURLOPT_NOSIGNAL, 1L);
    set(handle, CURLOPT_WRITEFUNCTION, &Curl::writeCallback);
    set(handle, CURLOPT_WRITEDATA, this);
    set(handle, CURLOPT_NOPROGRESS, 0L);
    set(handle, CURLOPT_XFERINFOFUNCTION, &Curl::progressCallback);
    set(handle, CURLOPT_XFERINFODATA, this);
    // Back to a plain GET first: a reused handle keeps the previous request's method.
    set(handle, CURLOPT_HTTPGET, 1L);
    set(handle, CURLOPT_CUSTOMREQUEST, static_cast<const char *>(nullptr));
    switch (type) {
    case RequestType::POST:
        set(handle, CURLOPT_POST, 1L);
        break;
    case RequestType::HEAD:
        // A HEAD response announces a body that never comes: do not wait for it.
        set(handle, CURLOPT_NOBODY, 1L);
        break;
    case RequestType::PUT:
    case RequestType::DELETE:
    case RequestType::OPTIONS:
        set(handle, CURLOPT_CUSTOMREQUEST, getRequestType(type).c_str());
        break;
    default:
        break;
    }
}

void Curl::addHeader(const std::string &name, const std::string &value) {
    headers[name] = value;
}

void Curl::send(const std::string &body) {
    response = "";
    responseCode = 0;
    responseTooLarge = false;
    std::shared_lock<std::shared_mutex> lock(libraryLock);
    if (handle == nullptr || !resolved || cancelling) {
        return;
    }
    if (requestType == RequestType::INVALID) {
        LOG_WARNING("Request has no valid method, not sent. url:'%s'", url.c_str());
        return;
    }
    if (!isWebUrl(url)) {
        LOG_WARNING("Only http and https URLs are requested, not sent. url:'%s'", url.c_str());
        return;
    }

    auto set = functions.easySetopt;
    bool sendsBody = requestType == RequestType::POST || requestType == RequestType::PUT ||
                     ((requestType == RequestType::DELETE || requestType == RequestType::OPTIONS) && !body.empty());
    if (sendsBody) {
        set(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        set(handle, CURLOPT_POSTFIELDS, body.data());
    }

    curl_slist *headerList = nullptr;
    for (const auto &header : headers) {
        if (!isSafeHeaderText(header.first) || !isSafeHeaderText(header.second)) {
            LOG_WARNING("Header with a line break not sent. header:'%s'", header.first.c_str());
            continue;
        }
        std::string line = header.first + ": " + header.second;
        curl_slist *longer = functions.slistAppend(headerList, line.c_str());
        if (longer) {
            headerList = longer;
        }
    }
    set(handle, CURLOPT_HTTPHEADER, headerList);

    CURLcode result = functions.easyPerform(handle);
    set(handle, CURLOPT_HTTPHEADER, static_cast<curl_slist *>(nullptr));
    // The body belongs to the caller; the handle must not keep pointing at it.
    set(handle, CURLOPT_POSTFIELDS, static_cast<const char *>(nullptr));
    functions.slistFreeAll(headerList);

    if (result != CURLE_OK) {
        if (responseTooLarge) {
            LOG_WARNING("Response larger than %zu bytes dropped. url:'%s'", maxResponseBytes, url.c_str());
        }
        LOG_WARNING("curl_easy_perform() failed: %s\n", functions.easyStrerror(result));
        // A transfer that did not complete is no success, whatever status came first.
        response = "";
        return;
    }
    LOG_TRACE("Got response! resp:'%.1024s'\n", response.c_str());
    long code = 0;
    if (functions.easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK) {
        responseCode = code;
    }
}
