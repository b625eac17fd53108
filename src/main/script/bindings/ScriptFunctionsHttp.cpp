// Asynchronous HTTP requests for scripts: curlAsyncSend runs one request per task
// thread, which never touches the heap; processFutures, once per frame, hands each
// finished request back to its script object and calls its _callFinalEvents.
#include "Logger.h"
#include "script/ScriptText.h"
#include "script/bindings/CurlCall.h"
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptBindingState.h"
#include "script/bindings/ScriptFunctionTable.h"

#include <chrono>
#include <map>
#include <string>
#include <system_error>

namespace {

using Headers = std::map<std::string, std::string>;

uint64_t nextStashKey = 1;

std::string stashName(uint64_t key) {
    return "curlRequest" + std::to_string(key);
}

// Strings as they are, whole (a body may hold NUL characters); undefined and null
// (send() without data) as no text; other values by the language's ToString.
std::string readTextValue(duk_context *ctx, duk_idx_t index) {
    duk_size_t length = 0;
    if (duk_is_string(ctx, index)) {
        const char *text = duk_get_lstring(ctx, index, &length);
        return std::string(text, length);
    }
    if (duk_is_null_or_undefined(ctx, index)) {
        return "";
    }
    duk_dup(ctx, index);
    const char *text = duk_safe_to_lstring(ctx, -1, &length);
    std::string value(text, length);
    duk_pop(ctx);
    return value;
}

// Every enumerable property with a string key, own and inherited, by ToString.
Headers readHeaders(duk_context *ctx, duk_idx_t index) {
    Headers headers;
    if (!duk_is_object(ctx, index)) {
        return headers;
    }
    duk_enum(ctx, index, 0);
    while (duk_next(ctx, -1, 1)) {
        std::string value = duk_safe_to_string(ctx, -1);
        std::string name = duk_safe_to_string(ctx, -2);
        headers[name] = value;
        duk_pop_2(ctx);
    }
    duk_pop(ctx);
    return headers;
}

std::shared_ptr<CurlCall> performRequest(std::shared_ptr<CurlCall> call, const std::string &method,
                                         const std::string &url, const Headers &headers, const std::string &body) {
    call->curl.setup(Curl::getRequestType(method), url);
    for (const auto &header : headers) {
        call->curl.addHeader(header.first, header.second);
    }
    call->curl.send(body);
    // The handle goes with the transfer, on this thread, so that none outlives the
    // library's clean-up at exit.
    call->curl.cleanup();
    return call;
}

duk_ret_t duk_curlAsyncSend(duk_context *ctx) {
    if (!duk_is_object(ctx, 0)) {
        LOG_WARNING("curlAsyncSend needs the request object as its first argument");
        return 0;
    }
    auto call = std::make_shared<CurlCall>();
    call->heapPointer = duk_get_heapptr(ctx, 0);
    call->stashKey = nextStashKey++;
    std::string method = readTextValue(ctx, 1);
    std::string url = readTextValue(ctx, 2);
    Headers headers = readHeaders(ctx, 3);
    std::string body = readTextValue(ctx, 4);

    duk_push_heap_stash(ctx);
    duk_dup(ctx, 0);
    duk_put_prop_string(ctx, -2, stashName(call->stashKey).c_str());
    duk_pop(ctx);

    auto &futures = ScriptBindingState::getInstance().curlFutures;
    try {
        futures.push_back(std::async(std::launch::async, performRequest, call, method, url, headers, body));
    } catch (const std::system_error &error) {
        // No thread to spare: the request runs when processFutures first looks at it.
        LOG_WARNING("No thread for the HTTP request, it runs on the main thread. error:'%s'", error.what());
        futures.push_back(std::async(std::launch::deferred, performRequest, call, method, url, headers, body));
    }
    return 0;
}

bool isReady(std::future<std::shared_ptr<CurlCall>> &future) {
    return future.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}

void deliver(duk_context *ctx, const std::shared_ptr<CurlCall> &call) {
    duk_push_heapptr(ctx, call->heapPointer);
    // The body as text of its full length, whatever bytes the server sent.
    const std::string &response = call->curl.getResponse();
    pushScriptText(ctx, response.data(), response.size());
    duk_put_prop_string(ctx, -2, "responseText");
    duk_push_uint(ctx, static_cast<duk_uint_t>(call->curl.getResponseCode()));
    duk_put_prop_string(ctx, -2, "status");

    duk_push_heap_stash(ctx);
    duk_del_prop_string(ctx, -1, stashName(call->stashKey).c_str());
    duk_pop(ctx);

    // An error thrown here reaches the caller of processFutures; this request is out
    // of the list already.
    duk_push_string(ctx, "_callFinalEvents");
    duk_call_prop(ctx, -2, 0);
    duk_pop_2(ctx);
}

duk_ret_t duk_processFutures(duk_context *ctx) {
    auto &futures = ScriptBindingState::getInstance().curlFutures;
    for (auto entry = futures.begin(); entry != futures.end();) {
        if (!isReady(*entry)) {
            ++entry;
            continue;
        }
        std::shared_ptr<CurlCall> call = entry->get();
        entry = futures.erase(entry);
        deliver(ctx, call);
    }
    return 0;
}

const ScriptFunctionRow HTTP_ROWS[] = {
    {"curlAsyncSend", duk_curlAsyncSend, 5},
    {"processFutures", duk_processFutures, 0},
};

}  // namespace

const ScriptFunctionList HTTP_FUNCTIONS = makeScriptFunctionList(HTTP_ROWS);
