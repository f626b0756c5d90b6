// The MP3 decoding library, loaded at run time by file name ("libmpg123.so.0") and kept loaded for the
// life of the process, with the table of its 21 entry points that the MP3 decoder uses. Binding fails
// when any entry point is missing other than mpg123_open_fd and mpg123_timeframe, which nothing calls.
// The table is filled again by each bind; the decoders run on one thread at a time (the main thread).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include <mpg123.h>

// The library's entry points (mpg123.h gives the types; the library is not linked).
struct Mpg123Functions {
    int (*init)();
    mpg123_handle* (*create)(const char* decoder, int* error);  // mpg123_new
    int (*open)(mpg123_handle* handle, const char* path);
    int (*getformat)(mpg123_handle* handle, long* rate, int* channels, int* encoding);
    int (*formatNone)(mpg123_handle* handle);
    int (*format)(mpg123_handle* handle, long rate, int channels, int encodings);
    size_t (*outblock)(mpg123_handle* handle);
    int (*read)(mpg123_handle* handle, void* out, size_t outSize, size_t* done);
    int (*close)(mpg123_handle* handle);
    void (*destroy)(mpg123_handle* handle);  // mpg123_delete
    void (*exit)();
    off_t (*length)(mpg123_handle* handle);
    int (*info)(mpg123_handle* handle, mpg123_frameinfo2* info);
    int (*openFeed)(mpg123_handle* handle);
    int (*decode)(mpg123_handle* handle, const unsigned char* in, size_t inSize, void* out, size_t outSize,
                  size_t* done);
    int (*openFd)(mpg123_handle* handle, int descriptor);  // optional
    off_t (*seekFrame)(mpg123_handle* handle, off_t frame, int whence);
    int (*decodeFrame)(mpg123_handle* handle, off_t* number, unsigned char** audio, size_t* bytes);
    off_t (*timeframe)(mpg123_handle* handle, double seconds);  // optional
    int (*errcode)(mpg123_handle* handle);
    const char* (*plainStrerror)(int code);
};

// The table, filled by Mpg123Bind.
extern Mpg123Functions Mpg123;

// Loads the library (once) with immediate binding and fills the table. 0 when bound, -1 when the
// library cannot be loaded or a required entry point is missing (the table is then cleared).
int32_t Mpg123Bind();
