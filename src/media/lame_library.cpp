// Run-time binding of the MP3 encoding library: the library is opened once by file name and kept;
// each bind fills the entry-point table anew and notes whether the integer path is available.
// Main thread.
#include "media/lame_library.h"

#include <dlfcn.h>

LameFunctions Lame{};

namespace {

// The loaded library; it stays loaded once opened.
void* LameLibrary = nullptr;

template <typename Function>
bool BindEntry(void* library, const char* name, Function* slot) {
    *slot = reinterpret_cast<Function>(dlsym(library, name));
    return *slot != nullptr;
}

}  // namespace

int32_t LameBind() {
    if (LameLibrary == nullptr) LameLibrary = dlopen("libmp3lame.so.0", RTLD_NOW | RTLD_LOCAL);
    void* library = LameLibrary;
    if (library == nullptr) return -1;
    LameFunctions table{};
    bool bound = true;
    bound &= BindEntry(library, "lame_init", &table.init);
    bound &= BindEntry(library, "lame_close", &table.close);
    bound &= BindEntry(library, "lame_init_params", &table.initParams);
    bound &= BindEntry(library, "lame_set_num_channels", &table.setNumChannels);
    bound &= BindEntry(library, "lame_set_in_samplerate", &table.setInSamplerate);
    bound &= BindEntry(library, "lame_set_out_samplerate", &table.setOutSamplerate);
    bound &= BindEntry(library, "lame_set_num_samples", &table.setNumSamples);
    bound &= BindEntry(library, "lame_set_brate", &table.setBrate);
    bound &= BindEntry(library, "lame_set_quality", &table.setQuality);
    bound &= BindEntry(library, "lame_get_num_channels", &table.getNumChannels);
    bound &= BindEntry(library, "lame_encode_flush", &table.encodeFlush);
    bound &= BindEntry(library, "lame_encode_buffer_interleaved", &table.encodeBufferInterleaved);
    bound &= BindEntry(library, "lame_mp3_tags_fid", &table.mp3TagsFid);
    bool optional = true;
    optional &= BindEntry(library, "lame_encode_buffer_int", &table.encodeBufferInt);
    optional &= BindEntry(library, "lame_set_write_id3tag_automatic", &table.setWriteId3tagAutomatic);
    optional &= BindEntry(library, "id3tag_add_v2", &table.id3tagAddV2);
    optional &= BindEntry(library, "lame_get_id3v2_tag", &table.getId3v2Tag);
    table.integerPath = optional;
    BindEntry(library, "lame_get_lametag_frame", &table.getLametagFrame);
    Lame = bound ? table : LameFunctions{};
    return bound ? 0 : -1;
}
