// Pointer cursors (see pointer_cursors.h). The images are read with libpng's simplified reader as 8-bit
// RGBA. SDL frees every cursor when its video subsystem ends. Main thread.
#include "platform/pointer_cursors.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/app_location.h"
#include "platform/backing_scale.h"
#include "platform/system_string.h"

SDL_Cursor* PlatformCursors[kPlatformCursorCount] = {};

namespace {

// The largest side a cursor image may have.
constexpr uint32_t kLargestCursorSide = 256;

// The table's image rows: slot, image pair, hot spot in points.
struct ImageCursorRow {
    PlatformCursorSlot slot;
    // Names the normal image; the twin's name is derived from it by HighResolutionName.
    const char16_t* image;
    float hotSpotX;
    float hotSpotY;
};

constexpr ImageCursorRow kImageCursorRows[] = {
    {kCursorAdjust1, u"ptr_adjust1_osx.png", 1, 1}, {kCursorAdjust2, u"ptr_adjust2_osx.png", 1, 1},
    {kCursorAdjust3, u"ptr_adjust3_osx.png", 1, 1}, {kCursorAdjust4, u"ptr_adjust4_osx.png", 1, 1},
    {kCursorCross, u"ptr_cross.png", 6, 6},         {kCursorDot, u"ptr_qdpdot.png", 2, 2},
    {kCursorErase, u"ptr_qdperase.png", 2, 2},
};

// The program's cursors that stand for system ones.
struct StandInRow {
    // Null marks a free row, which SetCursorStandIn may reuse.
    SDL_Cursor* cursor;
    CursorStandIn standIn;
};
constexpr int32_t kStandInLimit = 16;
StandInRow standIns[kStandInLimit] = {};

// Decodes one PNG into image. After a failure image may already hold a size and zeroed pixels, so
// the caller must discard it.
bool ReadCursorImage(const std::string& path, CursorImage* image) {
    png_image reader;
    std::memset(&reader, 0, sizeof reader);
    reader.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&reader, path.c_str()) == 0) return false;
    // The size is checked from the header, before any pixel memory is reserved; the limit keeps a
    // decoded image to 256 x 256 x 4 = 262144 bytes.
    if (reader.width == 0 || reader.height == 0 || reader.width > kLargestCursorSide ||
        reader.height > kLargestCursorSide) {
        // Leaving before png_image_finish_read means libpng's read state has to be released here.
        png_image_free(&reader);
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which computes the byte count from it: four
    // bytes per pixel here.
    reader.format = PNG_FORMAT_RGBA;
    image->width = reader.width;
    image->height = reader.height;
    image->pixels.assign(PNG_IMAGE_SIZE(reader), 0);
    // A row stride of 0 means tightly packed rows, matching the width * 4 pitch
    // MakeCursorFromImages gives SDL.
    if (png_image_finish_read(&reader, nullptr, image->pixels.data(), 0, nullptr) == 0) {
        png_image_free(&reader);
        return false;
    }
    return true;
}

// The name with "_x2" before its extension.
std::string HighResolutionName(const std::string& name) {
    // "ptr_cross.png" becomes "ptr_cross_x2.png".
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name + "_x2";
    return name.substr(0, dot) + "_x2" + name.substr(dot);
}

CursorStandIn StandInOf(const SDL_Cursor* cursor) {
    for (const StandInRow& row : standIns) {
        if (row.cursor == cursor) return row.standIn;
    }
    return CursorStandIn::kNone;
}

}  // namespace

SDL_Cursor* MakeCursorFromImages(const CursorImage& image, const CursorImage& twin, float hotSpotX,
                                 float hotSpotY) {
    // Also keeps the width division below from dividing by zero.
    if (image.width == 0 || twin.width == 0) return nullptr;
    const bool useTwin = BackingScaleX >= 1.5f;
    const CursorImage& shown = useTwin ? twin : image;
    // The twin stands for the image's size in points.
    const float pixelsPerPoint = useTwin ? static_cast<float>(twin.width) / static_cast<float>(image.width) : 1.0f;
    // The surface borrows the pixel buffer instead of copying it, so the image must outlive the
    // surface; freeing the surface leaves the pixels to their vector.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(shown.pixels.data()), static_cast<int>(shown.width), static_cast<int>(shown.height),
        32, static_cast<int>(shown.width * 4), SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return nullptr;
    const int hotX = static_cast<int>(hotSpotX * pixelsPerPoint);
    const int hotY = static_cast<int>(hotSpotY * pixelsPerPoint);
    // SDL refuses a hot spot outside the image, so it is held to the last column and row. With a
    // 16-pixel image and a 32-pixel twin, a hot spot of 6 points becomes pixel 12, while 20 points
    // would give 40 and be held to 31.
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, std::min(hotX, static_cast<int>(shown.width) - 1),
                                               std::min(hotY, static_cast<int>(shown.height) - 1));
    SDL_FreeSurface(surface);
    return cursor;
}

SDL_Cursor* LoadCursorImage(const char16_t* name, float hotSpotX, float hotSpotY) {
    if (name == nullptr) return nullptr;
    const std::string folder = ResourcesFolderUtf8() + "/";
    const std::string normalName = WideToUtf8(name);
    CursorImage normal;
    CursorImage high;
    if (!ReadCursorImage(folder + normalName, &normal)) return nullptr;
    // The twin is required even when the backing scale will select the normal image. The suffix is
    // added before the folder is joined on, so a "." in the folder's path can't be mistaken for
    // the extension.
    if (!ReadCursorImage(folder + HighResolutionName(normalName), &high)) return nullptr;
    return MakeCursorFromImages(normal, high, hotSpotX, hotSpotY);
}

int32_t LoadPlatformCursors() {
    // A new set of cursors: those named before may be gone with an earlier video session.
    for (StandInRow& row : standIns) row = StandInRow{nullptr, CursorStandIn::kNone};
    PlatformCursors[kCursorHand] = PointingHandCursor();
    PlatformCursors[kCursorText] = IBeamCursor();
    for (const ImageCursorRow& row : kImageCursorRows) {
        PlatformCursors[row.slot] = LoadCursorImage(row.image, row.hotSpotX, row.hotSpotY);
    }
    PlatformCursors[kCursorResizeLeftRight] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEWE);
    PlatformCursors[kCursorResizeUpDown] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENS);
    PlatformCursors[kCursorResizeDiagonal] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENESW);
    return 1;
}

void SetCursorStandIn(SDL_Cursor* cursor, CursorStandIn standIn) {
    if (cursor == nullptr) return;
    // An existing row is changed in place, so a cursor never occupies two rows and the first match
    // in StandInOf is the only one.
    for (StandInRow& row : standIns) {
        if (row.cursor != cursor) continue;
        row.standIn = standIn;
        // Clearing the pointer frees the row for another cursor.
        if (standIn == CursorStandIn::kNone) row.cursor = nullptr;
        return;
    }
    if (standIn == CursorStandIn::kNone) return;
    // Takes the first free row, which may lie between used ones. With all 16 taken the loop ends
    // without recording anything, and SetCursor then shows that cursor's own image.
    for (StandInRow& row : standIns) {
        if (row.cursor != nullptr) continue;
        row = StandInRow{cursor, standIn};
        return;
    }
}

void SetCursor(SDL_Cursor* cursor) {
    if (cursor == nullptr) return;
    SDL_Cursor* shown = nullptr;
    switch (StandInOf(cursor)) {
        case CursorStandIn::kResizeLeftRight: shown = PlatformCursors[kCursorResizeLeftRight]; break;
        case CursorStandIn::kResizeUpDown: shown = PlatformCursors[kCursorResizeUpDown]; break;
        case CursorStandIn::kText: shown = PlatformCursors[kCursorText]; break;
        case CursorStandIn::kHand: shown = PlatformCursors[kCursorHand]; break;
        // These leave shown null, so the cursor passed in is the one displayed.
        case CursorStandIn::kResizeRight:
        case CursorStandIn::kNone: break;
    }
    SetCursorObject(shown != nullptr ? shown : cursor);
}

void SetCursorObject(SDL_Cursor* cursor) {
    if (cursor != nullptr) SDL_SetCursor(cursor);
}

void SetArrowCursor() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SetCursorObject(SDL_GetDefaultCursor());
}

void HideCursor() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(SDL_DISABLE);
}

void ShowCursor() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(SDL_ENABLE);
}

// These getters hand out the table's own pointers, shared by every caller; freeing one would leave
// a dangling entry that SetCursor could still use.
SDL_Cursor* GetHandCursor() { return PlatformCursors[kCursorHand]; }
SDL_Cursor* GetIBeamCursor() { return PlatformCursors[kCursorText]; }
SDL_Cursor* GetResizeLeftRightCursor() { return PlatformCursors[kCursorResizeLeftRight]; }
SDL_Cursor* GetResizeUpDownCursor() { return PlatformCursors[kCursorResizeUpDown]; }
SDL_Cursor* GetResizeDiagonalCursor() { return PlatformCursors[kCursorResizeDiagonal]; }

// Each call creates a new cursor, unlike GetHandCursor, so repeated use should go through the
// table.
SDL_Cursor* PointingHandCursor() { return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND); }

SDL_Cursor* IBeamCursor() { return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM); }
