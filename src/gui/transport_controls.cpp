// The transport toolbar's icons, texts, meter and readouts (see transport_controls.h). Relies on the
// menu bar's records (gui/menu_bar_model.h), the skin textures, the fonts and text drawing, the
// transport (its menu commands, which the application runs: DocumentChange::TransportCommandAsked), the
// input-layer recording state and the document's tempo and time signature. Main thread.
#include "gui/transport_controls.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "document/document_changes.h"
#include "audio_io/input_device_layers.h"
#include "document/feps/fep_display_texts.h"
#include "document/analysis/input_layer_recording.h"
#include "document/timing/time_text.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "editor/level_meter_colour.h"
#include "gui/frame_drawing.h"
#include "gui/toolkit/gl_draw_text.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/menu_bar_model.h"
#include "gui/toolkit/pending_midi_command.h"
#include "gui/toolkit/skin_textures.h"
#include "gui/toolkit/text_measure.h"
#include "platform/clocks.h"
#include "platform/rgb_color.h"
#include "storage/fep_list.h"

// Works out what the transport toolbar shows and where: icons by command number, field texts
// copied into the caller's buffer, and the meter with its readouts. MeterRect is the common base
// of the meter's geometry, and the step of 5 points a band is repeated in MeterBandAt,
// DrawLevelMeter and DrawTransportReadouts, so these must change together. HoveredMeterBand links
// pointer tracking to the frequency readout, which is hidden while it is -1.
// RunDeferredTransportCommand stands apart and passes a pending MIDI request on as a document
// change.
int32_t HoveredMeterBand = -1;

const float MeterBandEdges[kLevelMeterBands] = {
    20,   40,   60,   80,   100,  200,   300,   400,   500,   600,   700,   800,   900,   1000,  2000,
    3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 12000, 14000, 16000, 18000, 20000, 22000, 24000,
};

namespace {

constexpr uint32_t kReadoutAlpha = 0xC0;

// An unknown texture name gives 0, which callers take as no icon.
uint32_t Skin(const char* name) {
    const uint32_t* slot = SkinTextureSlot(name);
    return slot != nullptr ? *slot : 0;
}

// Odd seconds of the clock show the first icon, even seconds the second.
uint32_t Blink(uint32_t now100ths, const char* odd, const char* even) {
    return ((now100ths / 100) & 1u) != 0 ? Skin(odd) : Skin(even);
}

// Cuts text to capacity - 1 characters and terminates it. The capacity must be at least 1, since
// the terminator is written in every case; with 4, "1200" becomes "120".
void CopyAscii(char16_t* buffer, uint32_t capacity, const char* text) {
    uint32_t n = 0;
    for (; text[n] != 0 && n + 1 < capacity; ++n) buffer[n] = static_cast<char16_t>(text[n]);
    buffer[n] = 0;
}

// Index -1 asks for the current entry; it counts as loaded only when its track number also leads
// to a track record.
bool CurrentFepLoaded() {
    const FepListEntry* entry = FepListEntryAt(-1);
    return entry != nullptr && entry->track >= 0 && DLTrackRecord(entry->track) != nullptr;
}

}  // namespace

uint32_t MenuItemIconAt(const MenuBarMenu& menu, uint32_t item, bool playingFlag, int32_t window, uint32_t now100ths) {
    if (!IsFixedMenuBarControl(menu)) {
        // The subtraction is unsigned, so an index below the first script menu wraps to a huge
        // position and fails the range check that follows.
        const uint32_t position = menu.logicalIndex - kFirstScriptMenuLogical;
        if (position >= ScriptMenuCount) return 0;
        const ScriptMenuEntry& entry = ScriptMenuEntries[position];
        if (MenuBarScript(menu) == nullptr) return 0;
        const std::vector<uint32_t>& icons = window == 0 ? entry.menuIcons : entry.mainIcons;
        return item < icons.size() ? icons[item] : 0;
    }
    if (item >= menu.itemCount) return 0;
    const bool recording = InputLayerRecordingActive(false, false);
    const bool armed = DLIsAudioInputArmed();
    switch (menu.items[item].command) {
        case 255: return Skin("PlaybackToStart.png");
        case 256:
            // Armed but not yet recording, the stop button blinks; once recording runs it stays
            // steady.
            if (armed && !recording) return Blink(now100ths, "PlaybackStop.png", "RecordAudio.png");
            return Skin("PlaybackStop.png");
        // While recording, this shows the play icon even if playingFlag is set.
        case 257: return Skin(playingFlag && !recording ? "PlaybackPause.png" : "PlaybackPlay.png");
        case 260:
            // A recording with a timed stop does not take this branch: it blinks when an input is
            // armed and otherwise shows the plain record icon.
            if (recording && !InputLayerTimedStop()) return Skin("PlaybackPause.png");
            if (armed) return Blink(now100ths, "PlaybackPause.png", "RecordAudio.png");
            return Skin("Record.png");
        default: return 0;
    }
}

uint32_t MenuItemIcon(const MenuBarMenu& menu, uint32_t item, bool playingFlag, int32_t window) {
    return MenuItemIconAt(menu, item, playingFlag, window, GetTime100ths());
}

bool FieldText(const MenuBarMenu& menu, char16_t* buffer, uint32_t capacity) {
    if (menu.kind != kMenuKindField || menu.itemCount == 0 || capacity == 0) return false;
    const bool open = CurrentFepLoaded();
    char text[64];
    // The first item's command tells the two fields apart: 262 is the time signature, and any
    // other command gets the tempo.
    if (menu.items[0].command == 262) {
        const DLTrack* track = open ? DLTrackRecord(-1) : nullptr;
        uint16_t numerator = 0;
        uint16_t denominator = 0;
        TrackTimeSignatureOrDefault(track, &numerator, &denominator);
        std::snprintf(text, sizeof(text), "%d/%d", numerator, denominator);
        CopyAscii(buffer, capacity, text);
        return true;
    }
    const char16_t* tempo = FormatTempoText(open ? DLTrackTempo(-1) : DefaultTempo);
    uint32_t n = 0;
    for (; tempo[n] != 0 && n + 1 < capacity; ++n) buffer[n] = tempo[n];
    buffer[n] = 0;
    return true;
}

float BandCentreFrequency(int32_t band) {
    // Stops at 28 because the band's upper edge is read from k + 1. Band 4 gives (100 + 200) / 2 =
    // 150 Hz; bands 28 and 29 both give 23000 Hz.
    const int32_t k = std::clamp(band, 0, kLevelMeterBands - 2);
    return (MeterBandEdges[k] + MeterBandEdges[k + 1]) / 2.0f;
}

void BandFrequencyText(int32_t band, char16_t* buffer, uint32_t capacity) {
    const float f = BandCentreFrequency(band);
    char text[32];
    if (f >= 1000.0f) {
        std::snprintf(text, sizeof(text), "%.0f kHz", static_cast<double>(f / 1000.0f));
    } else {
        std::snprintf(text, sizeof(text), "%.0f Hz", static_cast<double>(f));
    }
    CopyAscii(buffer, capacity, text);
}

Rect32 MeterRect(const Rect32& buttonRect) {
    return Rect32{buttonRect.top + 1, buttonRect.right + 18, buttonRect.bottom - 1, buttonRect.right + 178};
}

int32_t MeterBandAt(const Rect32& meter, int32_t x) {
    // The rectangle is 160 points wide but the bands fill only the first 150. With left at 118, x
    // 267 is band 29 and x 268 is outside.
    if (x < meter.left || x > meter.left + 149) return -1;
    return std::min((x - meter.left) / 5, kLevelMeterBands - 1);
}

void DrawLevelMeter(uint32_t* vertexCount, const Rect32& meter, const float* levels) {
    const int32_t height = meter.bottom - meter.top;
    for (int32_t i = 0; i < kLevelMeterBands; ++i) {
        const float level = std::min(1.0f, levels[i]);
        // The conversion drops the fraction, so a level of 0 still shows a bar one point high:
        // with bottom at 30, 30 - 0.5 = 29.5 becomes a top of 29.
        const Rect32 bar{static_cast<int32_t>(static_cast<float>(meter.bottom) -
                                              (level * static_cast<float>(height) + 0.5f)),
                         meter.left + 5 * i, meter.bottom, meter.left + 5 * i + 4};
        // The colour is chosen from the level before it is capped at 1, so an overload can still
        // affect it.
        const RGBColor colour = LevelMeterColour(0, levels[i]);
        const uint32_t argb = (0xB0u << 24) | (RGBColorRed8(colour) << 16) | (RGBColorGreen8(colour) << 8) |
                              RGBColorBlue8(colour);
        // A negative level can put the top at or below the bottom; such a bar is left out.
        if (bar.bottom > bar.top) GLFillRect(vertexCount, &bar, argb);
    }
}

void DrawTransportReadouts(const MenuBarMenu& menu, bool readoutFlag) {
    const Rect32& button = menu.buttonRect;
    // The capture reports no pending samples, so no capture lag is shown.
    if (menu.logicalIndex == kLogicalRecord && HoveredMeterBand >= 0 && readoutFlag) {
        const Rect32 meter = MeterRect(button);
        char16_t text[32];
        BandFrequencyText(HoveredMeterBand, text, 32);
        // The text starts 5 points right of the hovered bar, in a box 128 points wide: band 10
        // spans 59 to 187 from the meter's left.
        Rect32 rect{meter.top, meter.left + 5 * HoveredMeterBand + 9, meter.bottom, meter.left + 5 * HoveredMeterBand + 137};
        GLDrawText(FontBold10, text, &rect, 0, (kReadoutAlpha << 24) | 0xFFFFFFu);
    }
    if (menu.logicalIndex == kLogicalRewind && readoutFlag && FontBold30 != nullptr) {
        int32_t w = 0;
        int32_t h = 0;
        // The box width comes from a fixed sample rather than the current time, so its left edge
        // stays put while the digits change.
        GLMeasureText(FontBold30, u"0:88.88", &w, &h, 0, false);
        char16_t text[kTimeTextCapacity];
        // The cursor counts hundredths and is shown one ahead: 1234 becomes 12.35. A nonzero
        // answer from the formatter leaves the readout undrawn.
        if (FormatTimeText(text, 2, false, static_cast<float>(PlayCursorTime + 1) / 100.0f) != 0) return;
        Rect32 rect{button.top, button.left - 18 - w, button.bottom, button.left - 18};
        GLDrawText(FontBold30, text, &rect, kTextCentreVertically, (kReadoutAlpha << 24) | 0xFFFFFFu);
    }
}

void RunDeferredTransportCommand() {
    const uint32_t command = PendingMidiCommand;
    // Cleared before the announcement, so a command that a listener sets in response survives
    // until the next call. A value outside 255 to 262 is dropped here too.
    PendingMidiCommand = 0;
    if (command >= 255 && command <= 262) {
        AnnounceDocumentChange({DocumentChange::TransportCommandAsked, -1, -1, static_cast<int32_t>(command)});
    }
}
