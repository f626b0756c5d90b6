// QDTextureException: what the texture loaders throw when an image cannot become a texture; the GUI
// start-up turns it into a message. Plain value type.
#pragma once

#include <cstddef>
#include <cstdint>

struct QDTextureException {
    char16_t path[1024];  // the file's path, "PNGMem" or "PNG file", zero-terminated
    uint32_t code;        // the step that failed (2-21)
    uint32_t detail;      // the GL error, 0x501 for an image too large, else 0
};

// An exception with the path (cut to 1023 units), code and detail.
QDTextureException MakeTextureException(const char16_t* path, uint32_t code, uint32_t detail);
