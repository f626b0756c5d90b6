// Run-time binding of the MP3 decoding library: the library is opened once by file name and kept;
// each bind fills the entry-point table anew, the two entry points nothing calls being optional.
// Main thread.
#include "media/mpg123_library.h"

#include <dlfcn.h>

Mpg123Functions Mpg123{};

namespace {

// The loaded library; it stays loaded once opened.
void* Mpg123Library = nullptr;

// Fills one table slot from the library; false when a required name is missing.
template <typename Function>
bool BindEntry(void* library, const char* name, Function* slot, bool required) {
    *slot = reinterpret_cast<Function>(dlsym(library, name));
    return *slot != nullptr || !required;
}

}  // namespace

int32_t Mpg123Bind() {
    if (Mpg123Library == nullptr) Mpg123Library = dlopen("libmpg123.so.0", RTLD_NOW | RTLD_LOCAL);
    void* library = Mpg123Library;
    if (library == nullptr) return -1;
    Mpg123Functions table{};
    bool bound = true;
    bound &= BindEntry(library, "mpg123_init", &table.init, true);
    bound &= BindEntry(library, "mpg123_new", &table.create, true);
    bound &= BindEntry(library, "mpg123_open", &table.open, true);
    bound &= BindEntry(library, "mpg123_getformat", &table.getformat, true);
    bound &= BindEntry(library, "mpg123_format_none", &table.formatNone, true);
    bound &= BindEntry(library, "mpg123_format", &table.format, true);
    bound &= BindEntry(library, "mpg123_outblock", &table.outblock, true);
    bound &= BindEntry(library, "mpg123_read", &table.read, true);
    bound &= BindEntry(library, "mpg123_close", &table.close, true);
    bound &= BindEntry(library, "mpg123_delete", &table.destroy, true);
    bound &= BindEntry(library, "mpg123_exit", &table.exit, true);
    bound &= BindEntry(library, "mpg123_length", &table.length, true);
    bound &= BindEntry(library, "mpg123_info", &table.info, true);
    bound &= BindEntry(library, "mpg123_open_feed", &table.openFeed, true);
    bound &= BindEntry(library, "mpg123_decode", &table.decode, true);
    bound &= BindEntry(library, "mpg123_open_fd", &table.openFd, false);
    bound &= BindEntry(library, "mpg123_seek_frame", &table.seekFrame, true);
    bound &= BindEntry(library, "mpg123_decode_frame", &table.decodeFrame, true);
    bound &= BindEntry(library, "mpg123_timeframe", &table.timeframe, false);
    bound &= BindEntry(library, "mpg123_errcode", &table.errcode, true);
    bound &= BindEntry(library, "mpg123_plain_strerror", &table.plainStrerror, true);
    Mpg123 = bound ? table : Mpg123Functions{};
    return bound ? 0 : -1;
}
