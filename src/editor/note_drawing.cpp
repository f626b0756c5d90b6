// One note of the current track drawn into the frame's vertex batch (see note_drawing.h): the image
// lookup and building, the column walk over the image's frames and the ribbon or straight bar of each
// note. Main thread, inside the frame; the caller holds NoteImageCacheMutex.
#include "editor/note_drawing.h"

#include <algorithm>
#include <cmath>

#include "document/harmonic_access.h"
#include "document/note_body_measurements.h"
#include "document/note_data.h"
#include "document/note_record.h"
#include "document/track_bin_width.h"
#include "document/track_table.h"
#include "audio_io/playback/transport.h"
#include "editor/display_peak_levels.h"
#include "editor/edit_modes.h"
#include "editor/note_image_build.h"
#include "editor/note_image_cache.h"
#include "editor/note_vertical_band.h"
#include "editor/notes_pass.h"
#include "editor/straight_notes_view.h"
#include "editor/view_pointer_state.h"
#include "editor/view_ranges.h"
#include "gui/gui_vertex_batch.h"
#include "gui/round_rects.h"
#include "platform/rgb_color.h"
#include "recognition/layer_levels.h"
#include "recognition/layer_operations.h"
#include "recognition/layer_display.h"

namespace {

constexpr float kFarOutZoom = 0.5f;
constexpr float kMinimumBrightness = 0.3f;
constexpr float kMinimumGainShare = 0.0625f;
constexpr uint32_t kMinimumAlpha = 32;
constexpr int32_t kBarCornerRadius = 4;
constexpr float kBarMinimumLength = 8.0f;

bool BatchFull(const NoteDrawArgs& a) {
    const int64_t limit = static_cast<int64_t>(GuiVertexBatchCapacity) - NoteVertexReserve;
    return static_cast<int64_t>(*a.vertexCount) >= limit;
}

uint32_t Argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
    return (std::min(alpha, 255u) << 24) | (std::min(red, 255u) << 16) | (std::min(green, 255u) << 8) |
           std::min(blue, 255u);
}

// The brightness of a loudness against the reference r: min(1, max(floor, level x gain / r x 3)).
float Brightness(float level, float gain, float reference, float floor) {
    return std::min(1.0f, std::max(floor, level * std::max(kMinimumGainShare, gain) / reference * 3.0f));
}

// The forward search for the note's own, current image: its index, or -1.
int32_t FindOwnImage(const DLNoteData* body) {
    const uint32_t key = body->id;
    const uint32_t count = NoteImageCacheEntryCount();
    for (uint32_t i = 0; i < count; ++i) {
        const NoteImageCacheEntry* entry = NoteImageCacheEntryAt(i);
        if (entry->key == key && entry->body == body && (entry->flags & kNoteImageGhost) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The row (points from the view's top) of a natural-log frequency on the frame's axis.
float RowOfLog(const NoteDrawArgs& a, float logFrequency) {
    const float above = ValueToPixel(logFrequency, a.axis.logScale, a.axis.logLow);
    float y = static_cast<float>(ViewTopMargin + a.axis.height) - above;
    if (EditMode == kEditModeUnpitched) {
        const float linear = static_cast<float>(
            FreqToYLinear(a.axis.height, std::exp(logFrequency), a.axis.fLow, a.axis.fHigh));
        y = (y + linear) * 0.5f;
    }
    return y;
}

// The straight bar of a harmonic note: one rounded bar at the note's pitch, as bright as its level.
void DrawStraightBar(const NoteDrawArgs& a, const DLNoteData* body, float gain, float levelGain, float w, int32_t startX,
                     int32_t rightLimit) {
    const DLNote* note = a.note;
    // Interim: the played fraction, the selection's segments, folded groups and ghosts are not drawn
    // differently yet; one segment in the note's layer colour.
    const float y = static_cast<float>(FreqToY(a.axis, note->part.frequency));
    const float level = static_cast<float>(note->part.volume);
    const float lambda = Brightness(level, gain, PitchedPeakLevel, kMinimumBrightness);
    const int32_t left = std::max(0, startX);
    if (rightLimit <= left) return;
    if (a.columnLevels != nullptr) {
        const int32_t width = a.viewRect.right - a.viewRect.left;
        for (int32_t x = left; x < std::min(rightLimit, width); ++x) a.columnLevels[x] += levelGain * level * 0.5f;
    }
    const RGBColor colour = NoteBodyLayerColour(body);
    uint32_t red = RGBColorRed8(colour);
    uint32_t green = RGBColorGreen8(colour);
    uint32_t blue = RGBColorBlue8(colour);
    if (a.selectedLook) ColourHalfToWhite(&red, &green, &blue);
    uint32_t alpha = static_cast<uint32_t>(std::clamp(lambda * 255.0f + 0.5f, 32.0f, 255.0f));
    if (a.lockedLook) alpha /= 6;
    const uint32_t argb = Argb(alpha, red, green, blue);
    const float length = static_cast<float>(rightLimit - left);
    if (length >= kBarMinimumLength) {
        GLFillRoundRectF(a.vertexCount, argb, kBarCornerRadius, kCornersAll, static_cast<float>(left), y - w, length,
                         2.0f * w);
    } else {
        GLAddQuad(a.vertexCount, argb, static_cast<float>(left), y - w, length, 2.0f * w);
    }
}

// The column spectrum of a percussion note: on every second pixel column its bands, grouped until a
// group spans 4 pixels, as short vertical bars as bright as their amplitude at that moment.
void DrawColumnSpectrum(const NoteDrawArgs& a, const DLNoteData* body, float gain, int32_t startX,
                        int32_t rightLimit) {
    const DLNote* note = a.note;
    const int32_t bands = body->harmonicCount;
    const int32_t frames = NoteDataFrameCount(body);
    if (bands <= 0 || frames <= 0) return;
    // Interim: the effect level, closed groups, group lifts, effect previews and reversing are not applied.
    const bool unpitched = EditMode == kEditModeUnpitched;
    const float reference = unpitched ? UnpitchedPeakLevel : UnpitchedPeakLevel * 0.25f;
    float spacing = 0.0f;
    if (bands >= 2 && body->harmonics[0]->frequency[0] > 0.0f && body->harmonics[1]->frequency[0] > 0.0f) {
        spacing = body->harmonics[1]->frequency[0] - body->harmonics[0]->frequency[0];
    }
    if (!(spacing > 0.0f)) spacing = DLTrackBinWidth(DLCurrentTrack);
    const RGBColor colour = NoteBodyLayerColour(body);
    const float share = std::max(kMinimumGainShare, gain);
    const bool selected = a.selectedLook;
    const float lift = selected && !unpitched ? 2.0f : 0.0f;
    int32_t position = 0;
    double before = 0.0;
    for (int32_t x = std::max(0, startX); x < rightLimit; x += 2) {
        const double t = (a.viewRect.left + x + 1 - a.originX + ViewScrollX) / a.pixelsPerSecond;
        const double intoNote = t - note->placementStart;
        while (position < frames - 1 && before + NoteDataFrameTimeStep(body, position) <= intoNote) {
            before += NoteDataFrameTimeStep(body, position++);
        }
        const int32_t frame = body->firstFrame + position;
        int32_t i = 0;
        while (i < bands) {
            const float bottom = static_cast<float>(PercussionFreqToY(nullptr, spacing, body->harmonics[i]->frequency[0]));
            float top = bottom;
            double sum = 0.0;
            int32_t count = 0;
            float frequency = body->harmonics[i]->frequency[0];
            while (i < bands) {
                top = static_cast<float>(PercussionFreqToY(nullptr, spacing, body->harmonics[i]->frequency[0]));
                frequency = body->harmonics[i]->frequency[0];
                sum += NoteDataHarmonicAmplitude(body, static_cast<uint32_t>(i), frame, kAllLayers) * share;
                ++count;
                ++i;
                if (bottom - top >= 4.0f) break;
            }
            double v = sum / count * std::max(1.0, frequency / 3000.0);
            if (v <= 0.5) continue;
            const double level = v / reference;
            const double brightness = unpitched ? level : std::max(0.15, 3.0 * level);
            uint32_t alpha = static_cast<uint32_t>(std::min(255.0, brightness * 255.0));
            uint32_t red = RGBColorRed8(colour);
            uint32_t green = RGBColorGreen8(colour);
            uint32_t blue = RGBColorBlue8(colour);
            if (selected) ColourHalfToWhite(&red, &green, &blue);
            if (a.lockedLook) alpha /= 6;
            // Interim: in edit mode 64 the bands are drawn as quads; the unpitched strips are not built.
            GLAddQuad(a.vertexCount, Argb(alpha, red, green, blue), static_cast<float>(x), top - lift, 2.0f,
                      std::max(1.0f, bottom - top));
        }
        if (BatchFull(a)) break;
        if (intoNote >= before + NoteDataFrameTimeStep(body, position) && position == frames - 1) break;
    }
}

// The playback glow of one column at time t: the ribbon swells and brightens just behind the playing
// position (fading over a few tenths of a second) and just ahead of it, and its colour goes towards
// white. A: the alpha factor; half: the half-width; red, green, blue: 8-bit components.
void PlaybackGlow(const NoteDrawArgs& a, double t, float loud, float gain, bool pitchOverride, float* A, float* half,
                  uint32_t* red, uint32_t* green, uint32_t* blue) {
    const double p0 = a.playbackTime;
    const double t0 = PlayStartPosition == kNoPlayPosition ? 0.0 : PlayStartPosition / 100.0;
    const double end = PlaybackEndPosition / 100.0;
    if (p0 < 0.0 || t < t0) return;
    float g = a.preview ? gain : gain * 3.0f;
    if (pitchOverride) g *= 2.0f;
    const float r = PitchedPeakLevel;
    const float wide = std::min(5.0f, *half);
    double whiten = 0.0;
    if (t < p0) {
        const double fade = 1.0 + (p0 - t) * 4.0;
        *half += static_cast<float>(loud * loud * wide * 10.0f * g / (r * r) / fade);
        *A = static_cast<float>(g / fade + 1.0);
        whiten = 1.0 / ((p0 - t) * 12.0 + 1.0);
    } else if (t < std::min(end, p0 + 0.2)) {
        const double fade = 1.0 + (t - p0) * 1280.0;
        *half += static_cast<float>(loud * wide * 10.0f * g / r / fade);
        *A = static_cast<float>(g / fade + 1.0);
        whiten = 1.0 / ((t - p0) * 64.0 + 1.0);
    } else {
        return;
    }
    const auto towards = [](uint32_t c, double k) {
        return std::min(255u, c + static_cast<uint32_t>(k * (255.0 - std::min(c, 255u)) + 0.5));
    };
    *red = towards(*red, whiten);
    *green = towards(*green, whiten * 0.8);
    *blue = towards(*blue, whiten * 0.2);
}

// The ribbon of a harmonic note's display image, column by column.
void DrawImageColumns(const NoteDrawArgs& a, const NoteImageCacheEntry* entry, float gain,
                      float levelGain, float w, int32_t startX, int32_t rightLimit) {
    const DLNote* note = a.note;
    const int32_t width = a.viewRect.right - a.viewRect.left;
    const float scroll = ViewScrollX;
    const float boost = (entry->flags & kNoteImageFlat) != 0 ? 1.0f : 2.0f;
    int32_t f = 0;
    double before = 0.0;  // seconds of the image's frames before f
    for (int32_t x = std::max(0, startX); x < rightLimit; ++x) {
        const double t = (a.viewRect.left + x + 1 - a.originX + scroll) / a.pixelsPerSecond;
        const double intoNote = t - note->placementStart;
        while (f < entry->frameCount - 1 && before + entry->timeSteps[f] <= intoNote) before += entry->timeSteps[f++];
        if (intoNote >= before + entry->timeSteps[f] && f == entry->frameCount - 1) break;
        const float step = entry->timeSteps[f] > 0.0f ? entry->timeSteps[f] : 1.0f;
        const float frac = static_cast<float>((intoNote - before) / step);
        float logF = entry->logFrequencies[f];
        if (logF < 0.0f) continue;
        float loud = entry->loudness[f];
        if (frac < 0.5f && f > 0 && entry->logFrequencies[f - 1] > 0.0f) {
            const float wp = 0.5f - frac;
            const float wc = frac + 0.5f;
            if ((entry->flags & kNoteImagePitchQuantize) == 0) logF = wp * entry->logFrequencies[f - 1] + wc * logF;
            loud = wp * entry->loudness[f - 1] + wc * loud;
        } else if (frac >= 0.5f && f < entry->frameCount - 2 && entry->logFrequencies[f + 1] > 0.0f) {
            const float wn = frac - 0.5f;
            const float wc = 1.5f - frac;
            if ((entry->flags & kNoteImagePitchQuantize) == 0) logF = wn * entry->logFrequencies[f + 1] + wc * logF;
            loud = wn * entry->loudness[f + 1] + wc * loud;
        }
        const float y = RowOfLog(a, logF);
        float lambda = Brightness(loud, gain, PitchedPeakLevel, kMinimumBrightness);
        float lambda2 = Brightness(loud, gain, PitchedPeakLevel, 0.0f);
        // Interim: the selection's time range is not known here; a selected note is selected whole.
        const bool selected = a.selectedLook;
        if (selected) {
            lambda = std::min(1.0f, lambda * boost);
            lambda2 = std::min(1.0f, lambda2 * boost);
        }
        uint32_t alpha = static_cast<uint32_t>(std::clamp(lambda * 255.0f + 0.5f, 0.0f, 255.0f));
        const uint32_t alpha2 = static_cast<uint32_t>(std::clamp(lambda2 * 255.0f + 0.5f, 0.0f, 255.0f));
        const NoteImageColour& c = entry->colours[f];
        // The image keeps 16-bit channels; the batch takes 8 bits.
        uint32_t red = c.red / 257u;
        uint32_t green = c.green / 257u;
        uint32_t blue = c.blue / 257u;
        float half = w;
        float glow = 1.0f;
        // Interim: the playing source's time range is not tested; every column of a lit note glows.
        if (a.currentTrackPlaying && (!a.preview || a.playedLook)) {
            PlaybackGlow(a, t, loud, gain, (entry->flags & kNoteImageFlat) != 0, &glow, &half, &red, &green, &blue);
            alpha = static_cast<uint32_t>(std::clamp(glow * static_cast<float>(alpha) + 0.5f, 32.0f, 255.0f));
        }
        // Interim: the highlight items, the hover dimming and the script spotlight are not drawn yet.
        if (selected && (entry->flags & (kNoteImageGhost | kNoteImageFlat)) == 0) ColourHalfToWhite(&red, &green, &blue);
        alpha = std::max(alpha, kMinimumAlpha);
        uint32_t divisor = 1;
        if (selected) half *= 1.5f;
        if (a.lockedLook) {
            divisor = 6;
            alpha = loud == 0.0f ? alpha2 : alpha;
        } else if (loud == 0.0f && !a.hoverLook) {
            divisor = 6;
        }
        alpha /= divisor;
        const float pan = static_cast<float>(entry->pans[f]);
        const float split = y - 0.95f * half + 0.95f * half * (pan + 127.0f) / 127.0f;
        const float px = static_cast<float>(x);
        const uint32_t upper = selected ? Argb(alpha, red * 3 / 4, green * 3 / 4, blue * 3 / 4)
                                        : Argb(alpha, red, green, blue);
        const uint32_t lower = Argb(alpha, red, green, blue);
        GLAddLine(a.vertexCount, upper, upper, px, y - half, px, split);
        GLAddLine(a.vertexCount, lower, lower, px, split, px, y + half);
        if (a.columnLevels != nullptr && x < width) a.columnLevels[x] += levelGain * loud;
        if (BatchFull(a)) break;
    }
}

}  // namespace

bool IsViewZoomedFarOut() { return ViewZoomX < kFarOutZoom; }

void ColourHalfToWhite(uint32_t* red, uint32_t* green, uint32_t* blue) {
    *red += (255 - std::min(*red, 255u)) / 2;
    *green += (255 - std::min(*green, 255u)) / 2;
    *blue += (255 - std::min(*blue, 255u)) / 2;
}

bool DrawNote(const NoteDrawArgs& a) {
    if (BatchFull(a)) return false;
    DLNote* note = a.note;
    DLNoteData* body = note->part.body;
    if (body == nullptr) return false;

    const double pps = a.pixelsPerSecond;
    const int32_t startPx = static_cast<int32_t>(note->placementStart * pps);
    const int32_t endPx = static_cast<int32_t>(note->placementEnd * pps);
    const int32_t scroll = static_cast<int32_t>(std::lround(ViewScrollX));
    const int32_t shift = a.originX - (a.viewRect.left + scroll);
    const int32_t startX = startPx + shift;
    const int32_t rightLimit =
        std::min({a.panelLeft - a.viewRect.left, a.viewRect.right - a.viewRect.left, endPx + shift});

    // Interim: the track's level offset does not count yet; the display gain is the layer level's gain.
    const uint16_t layerId = body->layerBlock[0].layerId == 0xFFFF ? 0 : body->layerBlock[0].layerId;
    const DLLayer* layer = DLLayerById(layerId, DLCurrentTrack);
    const float gain = layer != nullptr ? LayerLevelToGain(layer->level) : 0.0f;
    const float levelGain = layer != nullptr ? gain : 0.0f;

    const float viewHeight = static_cast<float>(a.viewRect.bottom - a.viewRect.top);
    const float w0 = std::max(1.0f, static_cast<float>(a.lineWidth == 0 ? 6 : a.lineWidth) *
                                        std::max(1.0f, viewHeight / 1400.0f));
    if (NoteDataIsPercussion(body)) {
        if (!a.firstPass) {
            ++DrawnNoteCount;
            DrawColumnSpectrum(a, body, gain, startX, rightLimit);
        }
        return true;
    }
    float w = w0;
    ScaleByPitchZoom(&w);
    if (EditMode == kEditModeUnpitched) w *= 0.5f;

    if (StraightNotesActive()) {
        // Interim: the transport's playing position is not read here, so no note counts as playing.
        if (!a.firstPass) DrawStraightBar(a, body, gain, levelGain, w, startX, rightLimit);
        return false;
    }

    int32_t index = FindOwnImage(body);
    if (index >= 0 && (note->flags & kNoteRenderHook) != 0) {
        note->flags &= ~kNoteRenderHook;
        NoteImageCacheRemoveAt(static_cast<uint32_t>(index));
        index = -1;
    }
    NoteImageCacheEntry* entry = index >= 0 ? NoteImageCacheEntryAt(static_cast<uint32_t>(index)) : nullptr;
    if (entry == nullptr) {
        if (NoteImageCacheEntryCount() >= static_cast<uint32_t>(kNoteImageCacheCapacity)) return true;
        entry = NoteImageBuild(note, body, nullptr, 0, false, -1, nullptr, nullptr);
        if (entry == nullptr) return true;
        index = FindOwnImage(body);
        if (index < 0) return true;
    }
    entry->flags |= kNoteImageDrawn;
    if (a.firstPass || entry->frameCount <= 0) return true;
    ++DrawnNoteCount;
    // The drawn end reaches over the frames an effect tail (reverb, delay) adds after the note.
    const double tailEnd = note->placementEnd + static_cast<double>(entry->tailFrames) * body->timeStep;
    const int32_t imageRight = std::min({a.panelLeft - a.viewRect.left, a.viewRect.right - a.viewRect.left,
                                         static_cast<int32_t>(tailEnd * pps) + shift});
    DrawImageColumns(a, entry, gain, levelGain, w, startX, imageRight);
    NoteImageExpireHighlights(entry, index);
    return true;
}
