// Image bytes other than PNG (JPEG, BMP, GIF, TIFF, WebP and the other still-image formats FFmpeg reads)
// turned into PNG bytes, so that the texture loader has one decoder. Only still-image formats are
// opened and no protocol is, so the bytes cannot make FFmpeg read anything else. Relies on FFmpeg's
// image decoders and scaler and on libpng's writer. Holds no state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The first picture of the image bytes as an 8-bit RGBA PNG. Empty when the bytes are no image FFmpeg can
// read, the picture is larger than maxSide pixels either way, or the PNG would be 4 GiB or more.
std::vector<uint8_t> ImageBytesToPNG(const uint8_t* bytes, size_t length, uint32_t maxSide);
