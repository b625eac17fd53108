// The Theora decoding library, opened the first time a video needs it: a demo without
// videos starts without reading and relocating it and the many libraries Debian's build
// of it brings (cairo, fontconfig, freetype...). The headers give its types only.
#pragma once

#include <theora/theoradec.h>

struct TheoraLibrary {
    decltype(&::th_info_init) infoInit = nullptr;
    decltype(&::th_info_clear) infoClear = nullptr;
    decltype(&::th_comment_init) commentInit = nullptr;
    decltype(&::th_comment_clear) commentClear = nullptr;
    decltype(&::th_decode_headerin) decodeHeaderin = nullptr;
    decltype(&::th_decode_alloc) decodeAlloc = nullptr;
    decltype(&::th_decode_ctl) decodeCtl = nullptr;
    decltype(&::th_decode_packetin) decodePacketin = nullptr;
    decltype(&::th_decode_ycbcr_out) decodeYcbcrOut = nullptr;
    decltype(&::th_decode_free) decodeFree = nullptr;
    decltype(&::th_setup_free) setupFree = nullptr;
};

// The library's functions, opened on the first call; none when the library or one of
// its functions is missing (an ERROR says so, once).
const TheoraLibrary *theoraLibrary();
