// Pointer cursors (see pointer_cursors.h). The images are read with libpng's simplified reader as 8-bit
// RGBA. SDL frees every cursor when its video subsystem ends. Main thread.
#include "platform/pointer_cursors.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/app_location.h"
#include "platform/backing_scale.h"
#include "platform/system_string.h"

namespace {

// A decoded image: width x height pixels of RGBA, rows top-down.
struct CursorImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The largest side a cursor image may have.
constexpr uint32_t kLargestCursorSide = 256;

bool ReadCursorImage(const std::string& path, CursorImage* image) {
    png_image reader;
    std::memset(&reader, 0, sizeof reader);
    reader.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&reader, path.c_str()) == 0) return false;
    if (reader.width == 0 || reader.height == 0 || reader.width > kLargestCursorSide ||
        reader.height > kLargestCursorSide) {
        png_image_free(&reader);
        return false;
    }
    reader.format = PNG_FORMAT_RGBA;
    image->width = reader.width;
    image->height = reader.height;
    image->pixels.assign(PNG_IMAGE_SIZE(reader), 0);
    if (png_image_finish_read(&reader, nullptr, image->pixels.data(), 0, nullptr) == 0) {
        png_image_free(&reader);
        return false;
    }
    return true;
}

// The name with "_x2" before its extension.
std::string HighResolutionName(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name + "_x2";
    return name.substr(0, dot) + "_x2" + name.substr(dot);
}

}  // namespace

SDL_Cursor* LoadCursorImage(const char16_t* name, float hotSpotX, float hotSpotY) {
    if (name == nullptr) return nullptr;
    const std::string folder = ResourcesFolderUtf8() + "/";
    const std::string normalName = WideToUtf8(name);
    CursorImage normal;
    CursorImage high;
    if (!ReadCursorImage(folder + normalName, &normal)) return nullptr;
    if (!ReadCursorImage(folder + HighResolutionName(normalName), &high)) return nullptr;
    const bool useHigh = BackingScaleX >= 1.5f;
    CursorImage& shown = useHigh ? high : normal;
    // The high-resolution image stands for the normal image's size in points.
    const float pixelsPerPoint = useHigh ? static_cast<float>(high.width) / static_cast<float>(normal.width) : 1.0f;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        shown.pixels.data(), static_cast<int>(shown.width), static_cast<int>(shown.height), 32,
        static_cast<int>(shown.width * 4), SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return nullptr;
    const int hotX = static_cast<int>(hotSpotX * pixelsPerPoint);
    const int hotY = static_cast<int>(hotSpotY * pixelsPerPoint);
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, std::min(hotX, static_cast<int>(shown.width) - 1),
                                               std::min(hotY, static_cast<int>(shown.height) - 1));
    SDL_FreeSurface(surface);
    return cursor;
}

void SetCursor(SDL_Cursor* cursor) {
    if (cursor != nullptr) SDL_SetCursor(cursor);
}

void SetArrowCursor() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SetCursor(SDL_GetDefaultCursor());
}

SDL_Cursor* PointingHandCursor() { return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND); }

SDL_Cursor* IBeamCursor() { return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM); }
