// See CurlManager.h.
#include "io/CurlManager.h"

#include "io/Curl.h"

CurlManager &CurlManager::getInstance() {
    // Function-local static: built on the first call, then the same instance for every caller.
    static CurlManager instance;
    return instance;
}

bool CurlManager::init() {
    return Curl::globalInit();
}

bool CurlManager::exit() {
    return Curl::globalCleanup();
}
