// PNG images as GL textures: the loaders from a file and from memory, the size of every texture loaded,
// and deleting a texture. A slot holding 0 gets a new texture; a slot holding a name has its pixels
// replaced. Images are stored bottom-up with their width padded to a multiple of 4. Main thread, with the
// GL context current; one memory decode at a time.
#pragma once

#include <png.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "gui/toolkit/texture_exception.h"

// The width (after padding) and height in pixels of the image last loaded into a texture name.
struct TextureSize {
    uint32_t width;
    uint32_t height;
};

// For each of the four drawing contexts (CurrentGuiContextIndex), the size of every texture name loaded.
extern std::array<std::unordered_map<uint32_t, TextureSize>, 4> TextureSizeTable;

// Decodes the PNG whose first 8 bytes the caller has read and uploads it into *slot. Palette, grey,
// 16-bit, transparency-keyed and interlaced images are expanded to 8-bit RGB or RGBA. Throws
// QDTextureException (7 for a decoding error, 10 for an image larger than the GL allows, 11-21 for a GL
// error, "PNG file"); a failed upload deletes the texture and empties the slot.
bool GLTextureFromPNG(png_structp png, png_infop info, uint32_t* slot);

// Loads the PNG file at path (UTF-16) into *slot. Throws QDTextureException with the path: 2 when the
// file cannot be opened, 3 when it is not a PNG, 4-7 for libpng's failures; and as GLTextureFromPNG.
bool GLTextureFromPNGFile(const char16_t* path, uint32_t* slot);

// Loads PNG bytes into *slot; other image data is first turned into PNG. False when the bytes are
// neither PNG nor an image that can be converted; throws as GLTextureFromPNGFile with the path "PNGMem"
// (7 with "PNG buffer overrun" for truncated data).
bool GLTextureFromPNGMemory(const uint8_t* bytes, size_t length, uint32_t* slot);

// Deletes the texture in *slot, when there is one, and sets the slot to 0.
void DeleteTexture(uint32_t* slot);
