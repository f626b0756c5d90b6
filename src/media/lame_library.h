// The MP3 encoding library, loaded at run time by file name ("libmp3lame.so.0") and kept loaded for
// the life of the process, with the table of its 18 entry points: 13 required, 4 optional ones whose
// presence (all four) selects the encoder's integer path, and the LAME tag frame (optional on its own:
// without it an export carries no gapless information). The table is filled again by each
// bind; exports run on one thread at a time (the main thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <lame/lame.h>

struct LameFunctions {
    lame_global_flags* (*init)();
    int (*close)(lame_global_flags* flags);
    int (*initParams)(lame_global_flags* flags);
    int (*setNumChannels)(lame_global_flags* flags, int channels);
    int (*setInSamplerate)(lame_global_flags* flags, int rate);
    int (*setOutSamplerate)(lame_global_flags* flags, int rate);
    int (*setNumSamples)(lame_global_flags* flags, unsigned long samples);
    int (*setBrate)(lame_global_flags* flags, int kbps);
    int (*setQuality)(lame_global_flags* flags, int quality);
    int (*getNumChannels)(const lame_global_flags* flags);
    int (*encodeFlush)(lame_global_flags* flags, unsigned char* out, int outSize);
    int (*encodeBufferInterleaved)(lame_global_flags* flags, short int* pcm, int frames, unsigned char* out,
                                   int outSize);
    void (*mp3TagsFid)(lame_global_flags* flags, FILE* file);
    // Optional.
    int (*encodeBufferInt)(lame_global_flags* flags, const int* left, const int* right, int frames,
                           unsigned char* out, int outSize);
    void (*setWriteId3tagAutomatic)(lame_global_flags* flags, int automatic);
    void (*id3tagAddV2)(lame_global_flags* flags);
    size_t (*getId3v2Tag)(lame_global_flags* flags, unsigned char* buffer, size_t size);
    bool integerPath;  // all four optional entry points were found
    // The finished Xing/LAME tag frame (the encoder's delay and padding) that replaces the empty first
    // frame after the flush; null when the library lacks it.
    size_t (*getLametagFrame)(const lame_global_flags* flags, unsigned char* buffer, size_t size);
};

// The table, filled by LameBind.
extern LameFunctions Lame;

// Loads the library (once) with immediate binding and fills the table. 0 when bound, -1 when the
// library cannot be loaded or a required entry point is missing (the table is then cleared).
int32_t LameBind();
