#include "graphics/video/TheoraLibrary.h"

#include "io/LibraryLoader.h"

namespace {

bool resolveAll(const LibraryLoader &library, TheoraLibrary &found) {
    return library.resolve("th_info_init", found.infoInit) && library.resolve("th_info_clear", found.infoClear) &&
           library.resolve("th_comment_init", found.commentInit) &&
           library.resolve("th_comment_clear", found.commentClear) &&
           library.resolve("th_decode_headerin", found.decodeHeaderin) &&
           library.resolve("th_decode_alloc", found.decodeAlloc) &&
           library.resolve("th_decode_ctl", found.decodeCtl) &&
           library.resolve("th_decode_packetin", found.decodePacketin) &&
           library.resolve("th_decode_ycbcr_out", found.decodeYcbcrOut) &&
           library.resolve("th_decode_free", found.decodeFree) && library.resolve("th_setup_free", found.setupFree);
}

const TheoraLibrary *openLibrary() {
    // Never closed, not even when the program's statics are destroyed: a decoder whose
    // stop did not wait for its worker may still be inside the library then, and videos
    // released at exit free their decoders through it.
    static LibraryLoader &library = *new LibraryLoader("libtheoradec");
    static TheoraLibrary functions;
    const bool opened = library.loadFunctions(
        [](const LibraryLoader &loaded) { return resolveAll(loaded, functions); },
        "Videos cannot be loaded", "the Theora library");
    return opened ? &functions : nullptr;
}

}  // namespace

const TheoraLibrary *theoraLibrary() {
    static const TheoraLibrary *opened = openLibrary();
    return opened;
}
