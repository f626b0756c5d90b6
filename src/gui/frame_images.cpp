// The images a main-view frame lays over its shapes (see frame_images.h). Main thread, inside a frame.
#include "gui/frame_images.h"

#include <algorithm>
#include <cstdint>

#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "document/tracks/track_table.h"
#include "editor/view/view_furniture_hover.h"
#include "gui/background_image.h"
#include "gui/frame_readouts.h"
#include "gui/frame_steps.h"
#include "gui/popup_menu_drawing.h"
#include "gui/toolkit/skin_textures.h"
#include "gui/toolkit/view_rects.h"
#include "platform/clocks.h"
#include "platform/mutex.h"
#include "storage/fep_list.h"

namespace {

// The ruler strip's height at the view's bottom.
constexpr int32_t kViewBottomMargin = 40;
constexpr uint8_t kBackgroundAlpha = 0x40;
constexpr uint8_t kButtonAlpha = 0x80;
constexpr int32_t kCreditsImageWidth = 1024;
constexpr int32_t kCreditsImageHeight = 512;

// A name without a slot gives texture 0. The slot is read anew at each draw, so a changed texture
// id is picked up.
uint32_t SkinTexture(const char* name) {
    const uint32_t* slot = SkinTextureSlot(name);
    return slot != nullptr ? *slot : 0;
}

}  // namespace

void DrawBackgroundImage(FrameState& frame) {
    if (!frame.validTrack) return;
    const FepListEntry* entry = FepListEntryAt(-1);
    if (entry == nullptr || entry->currentCut != 0) return;
    // The guard lasts to the end of the function, so the texture tested here is still the one
    // drawn for anyone who changes it under this mutex.
    MutexGuard texture(&TextureMutex);
    if (BackgroundTexture == 0) return;
    // Rect32 is filled in the order top, left, bottom, right. With a view bottom of 800 the image
    // ends at 758, two points above the ruler strip.
    const Rect32 rect{frame.editRect.top + 21, frame.editRect.left, MainViewRect.bottom - kViewBottomMargin - 2,
                      frame.editRect.right - 16};
    // A small view can leave nothing between these margins, or an inverted rectangle; neither is
    // drawn.
    if (rect.bottom <= rect.top || rect.right <= rect.left) return;
    GLDrawTexturedRect(BackgroundTexture, rect, kBackgroundAlpha);
}

void DrawOpenOrDropImages(FrameState& frame) {
    // The track is looked up again here, while frame.validTrack holds the answer from the frame's
    // start.
    if (frame.progress.percent >= 0 || DLTrackRecord(-1) != nullptr || MidiLearnMode != 0) return;
    Rect32 open{};
    EmptyViewButtonsRect(&open, false);
    GLDrawTexturedRect(SkinTexture("OpenDrop.png"), open, ViewHover.openButton != 0 ? 0xFF : kButtonAlpha);
    // The rectangle is 128 points wide and reaches 48 points past the open image's left edge: with
    // open.left at 300 it runs from 220 to 348. Being drawn second, it lies on top there.
    const Rect32 record{open.top, open.left - 80, open.bottom, open.left + 48};
    GLDrawTexturedRect(SkinTexture("RecordLarge.png"), record, ViewHover.recordButton != 0 ? 0xFF : kButtonAlpha);
}

void DrawCreditsImage(FrameState& frame) {
    // A negative CreditsShownAt means the credits are not showing; it must be ruled out before the
    // cast to unsigned below.
    if (CreditsShownAt < 0) return;
    const float since = static_cast<float>(ClockSpan(frame.clock100ths, static_cast<uint32_t>(CreditsShownAt)));
    // The clock counts hundredths of a second, so 10 ticks give 0.5 and alpha 127. The clamp takes
    // hold after 19 ticks, at alpha 242.
    const float a = std::clamp(since / 20.0f, 0.0f, 0.95f);
    const Rect32 rect{CreditsBoxRect.top, CreditsBoxRect.left, CreditsBoxRect.top + kCreditsImageHeight,
                      CreditsBoxRect.left + kCreditsImageWidth};
    GLDrawTexturedRect(SkinTexture("QuendalCredits.png"), rect, static_cast<uint8_t>(a * 255.0f));
}
