// One note of the current track drawn into the frame's vertex batch (see note_drawing.h): the image
// lookup and building, the column walk over the image's frames and the ribbon or straight bar of each
// note. Main thread, inside the frame; the caller holds NoteImageCacheMutex.
#include "editor/notes/note_drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/harmonics/harmonic_access.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "document/notes/note_set.h"
#include "document/notes/note_body_measurements.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_display.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_bin_width.h"
#include "document/tracks/track_table.h"
#include "audio_io/playback/transport.h"
#include "editor/display_peak_levels.h"
#include "editor/edit_modes.h"
#include "editor/notes/note_column_cache.h"
#include "editor/notes/note_image_build.h"
#include "editor/notes/note_group_frames.h"
#include "editor/notes/note_image_cache.h"
#include "editor/notes/note_vertical_band.h"
#include "editor/notes/percussion_group_lift.h"
#include "editor/notes/notes_pass.h"
#include "editor/view/pitch_column_cache.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/notes/unpitched_strips.h"
#include "editor/view/straight_notes_view.h"
#include "editor/view/view_pointer_state.h"
#include "document/view_ranges.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "editor/view/particle_effect.h"
#include "gui/toolkit/round_rects.h"
#include "platform/rgb_color.h"
#include "document/tracks/layer_levels.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/effected_note_previews.h"
#include "render/effects/note_harmonic_pointers.h"
#include "render/effects/note_time_effects.h"
#include "render/effects/voice_collection.h"
#include "render/mix_gains.h"
#include "document/tracks/layer_operations.h"
#include "recognition/layer_display.h"
#include "editor/view/view_settings.h"

namespace {

constexpr float kFarOutZoom = 0.5f;
constexpr float kMinimumBrightness = 0.3f;
constexpr float kMinimumGainShare = 0.0625f;
constexpr uint32_t kMinimumAlpha = 32;
constexpr int32_t kBarCornerRadius = 4;
constexpr float kBarMinimumLength = 8.0f;
constexpr uint32_t kLayerSparkles = 1;     // layer display flag: sparkles where the note glows
constexpr float kSparkleLifetime = 1.0f;  // seconds
// The height of a folded group's band in points, and the frequency of MIDI note 69 (Hz).
constexpr float kFoldedBandPoints = 20.5f;
constexpr double kReferenceHz = 440.0;
// How far towards white the bands of a drum lifted to its group's note go.
constexpr double kLiftedWhiteness = 0.6;

bool BatchFull(const NoteDrawArgs& a) {
    const int64_t limit = static_cast<int64_t>(GuiVertexBatchCapacity) - NoteVertexReserve;
    return static_cast<int64_t>(*a.vertexCount) >= limit;
}

// Inlined by force: the ribbon columns call these several times each, in a function too large for the
// compiler to inline them on its own.
[[gnu::always_inline]] inline uint32_t Argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
    return (std::min(alpha, 255u) << 24) | (std::min(red, 255u) << 16) | (std::min(green, 255u) << 8) |
           std::min(blue, 255u);
}

// The brightness of a loudness against the reference r: min(1, max(floor, level x gain / r x 3)).
float Brightness(float level, float gain, float reference, float floor) {
    return std::min(1.0f, std::max(floor, level * std::max(kMinimumGainShare, gain) / reference * 3.0f));
}

// Component c moved towards white by k (0..1): c + trunc(k x (255 - c) + 0.5), at most 255.
uint32_t TowardsWhite(uint32_t c, double k) {
    const uint32_t base = std::min(c, 255u);
    return std::min(255u, base + static_cast<uint32_t>(k * (255.0 - base) + 0.5));
}

// Component c moved towards target (0..255) by k.
uint32_t Towards(uint32_t c, double target, double k) {
    const double v = static_cast<double>(std::min(c, 255u)) + (target - std::min(c, 255u)) * k;
    return static_cast<uint32_t>(std::clamp(v + 0.5, 0.0, 255.0));
}

// The loudness a harmonic body's brightness is measured against: PercussivePeakLevel for a body whose
// flags mark it percussive (bit 15 or 7), else PitchedPeakLevel; the harmonic-transfer sub-pass uses
// PitchedPeakLevel as its transfer reference. Never below 1.
float ReferenceLevel(const NoteDrawArgs& a, int16_t bodyFlags) {
    const bool percussive = !a.htSubPass && (bodyFlags < 0 || (bodyFlags & 0x80) != 0);
    return std::max(1.0f, percussive ? PercussivePeakLevel : PitchedPeakLevel);
}

// Whether t lies in the selection's time range widened by 0.001 s; false without a range.
bool InSelectionRange(double t) {
    const NoteSet* s = NoteSelectionSet;
    if (s == nullptr || s->start < 0.0f || !(s->end >= s->start)) return false;
    return t >= s->start - 0.001 && t < s->end + 0.001;
}

bool SelectionHasTimeRange() {
    const NoteSet* s = NoteSelectionSet;
    return s != nullptr && s->start >= 0.0f && s->end > s->start;
}

// Whether a column at time t of a note that is lit by the playback glows: the playing source's time
// range covers it (or the note ends in it), the source holds no notes, or every column glows.
bool ColumnGlowLit(const NoteDrawArgs& a, double t) {
    if (!a.currentTrackPlaying || (a.preview && !a.playedLook)) return false;
    const NoteSet* source = a.playingSource;
    if (source == nullptr || !a.playedLook || a.playAll || source->count == 0) return true;
    if (!(source->end >= source->start)) return true;
    const double end = a.note->placementEnd;
    return (t >= source->start - 0.001 && t < source->end + 0.001) ||
           (end >= source->start - 0.001 && end < source->end + 0.001);
}

// The outermost folded group of the note's group chain on the current track, null when none.
const NoteGroupNode* OuterFoldedGroup(const DLNote* note) {
    if (note->groupId == 0) return nullptr;
    bool found = false;
    const NoteGroupNode* node = NoteGroupOutermostFolded(DLTrackRecord(-1), note->groupId, &found);
    return found ? node : nullptr;
}

// The row (points from the view's top) of a natural-log frequency on the frame's axis.
[[gnu::always_inline]] inline float RowOfLog(const NoteDrawArgs& a, float logFrequency) {
    const float above = ValueToPixel(logFrequency, a.axis.logScale, a.axis.logLow);
    float y = static_cast<float>(ViewTopMargin + a.axis.height) - above;
    if (EditMode == kEditModeUnpitched) {
        const float linear = static_cast<float>(
            FreqToYLinear(a.axis.height, std::exp(logFrequency), a.axis.fLow, a.axis.fHigh));
        y = (y + linear) * 0.5f;
    }
    return y;
}

// The straight bar of a harmonic note: a rounded bar at the note's pitch, as bright as its level; a
// playing note thickens and whitens over the part still to play; a selected note split by the
// selection's time range shows its selected part brighter and thicker.
// A note whose group's fold animation runs (its group-fade mark): its alpha follows the fold
// (GroupFadeAlpha) and the answer is how many points it slides down with it; 0 for any other note.
float GroupFade(const DLNote* note, uint32_t t100, int32_t* alpha) {
    if (note == nullptr || (note->flags & kNoteOpensGroup) == 0) return 0.0f;
    uint32_t faded = static_cast<uint32_t>(std::max(*alpha, 0));
    const float offset = GroupFadeAlpha(&faded, static_cast<int32_t>(t100));
    *alpha = static_cast<int32_t>(faded);
    return offset;
}

void DrawStraightBar(const NoteDrawArgs& a, const DLNoteData* body, float gain, float levelGain, float w, int32_t startX,
                     int32_t rightLimit, int32_t shift) {
    const DLNote* note = a.note;
    float y = static_cast<float>(FreqToY(a.axis, note->part.frequency));
    if (const NoteGroupNode* folded = OuterFoldedGroup(note)) {
        // A folded group's notes lie quietly in the middle of its folded band.
        const float span = ViewPitchRange[1] - ViewPitchRange[0];
        const float height = static_cast<float>(a.axis.height);
        const float bandSemitones = height > 0.0f ? kFoldedBandPoints * span / height : 0.0f;
        const float pitch = folded->highPitch + bandSemitones * 0.5f;
        y = static_cast<float>(FreqToY(a.axis, static_cast<float>(DLPitchToFrequency(pitch, kReferenceHz))));
        gain *= 0.25f;
    }
    const float level = static_cast<float>(note->part.volume);
    const float r = ReferenceLevel(a, body->flags);
    if (!IsViewZoomedFarOut()) {
        const float effect = DecibelsToGain(static_cast<float>(
            DLNoteEffectLevelOffset(body, note, DLCurrentTrack)));
        gain *= effect;
        levelGain *= effect;
    }
    const double p = a.playbackTime;
    float phi = -1.0f;
    if (a.playedLook && p >= note->placementStart && p < note->placementEnd && note->placementEnd > note->placementStart) {
        phi = static_cast<float>(std::clamp((p - note->placementStart) / (note->placementEnd - note->placementStart), 0.0, 1.0));
    }
    float B = 1.0f;
    float thickness = w;
    if (phi >= 0.0f) {
        const float G = a.preview ? gain * 0.5f : gain * 3.0f;
        thickness += level * level * std::min(5.0f, w) * 10.0f * G / (r * r) * (1.0f - phi);
        B = (1.0f - phi) * G + 1.0f;
    }
    const int32_t left = std::max(0, startX);
    if (rightLimit <= left) return;
    const bool grouped = note->groupId != 0;
    const bool ghost = a.ghostBody != nullptr;
    const bool lit = a.currentTrackPlaying && (!a.preview || a.playedLook);
    // The segments: [from, to) in columns, and whether it is the selected one.
    struct Segment {
        int32_t from, to;
        bool selected;
    };
    Segment segments[3] = {{left, rightLimit, a.selectedLook}, {0, 0, false}, {0, 0, false}};
    int32_t segmentCount = 1;
    const NoteSet* selection = NoteSelectionSet;
    if (a.selectedLook && !grouped && selection != nullptr && selection->start >= 0.0f && selection->end > selection->start) {
        const int32_t s0 = static_cast<int32_t>(selection->start * a.pixelsPerSecond) + shift;
        const int32_t s1 = static_cast<int32_t>(selection->end * a.pixelsPerSecond) + shift;
        if (s0 < rightLimit && s1 > left) {
            segments[0] = {std::max(left, s0), std::min(rightLimit, s1), true};
            segments[1] = {left, std::max(left, s0), false};
            segments[2] = {std::min(rightLimit, s1), rightLimit, false};
            segmentCount = 3;
        }
    }
    const RGBColor colour = NoteBodyLayerColour(body);
    const int32_t width = a.viewRect.right - a.viewRect.left;
    for (int32_t k = 0; k < segmentCount; ++k) {
        const Segment& seg = segments[k];
        if (seg.to <= seg.from) continue;
        const float floor = a.editCopy ? 0.0f : kMinimumBrightness;
        float lambda = Brightness(level, gain, r, floor);
        float lambda2 = Brightness(level, gain, r, 0.0f);
        float half = thickness;
        if (seg.selected && segmentCount == 3) {
            lambda = std::min(1.0f, lambda * 2.0f);
            lambda2 = std::min(1.0f, lambda2 * 2.0f);
            half *= 1.5f;
        }
        if (a.columnLevels != nullptr) {
            for (int32_t x = seg.from; x < std::min(seg.to, width); ++x) a.columnLevels[x] += levelGain * level * 0.5f;
        }
        uint32_t red = RGBColorRed8(colour);
        uint32_t green = RGBColorGreen8(colour);
        uint32_t blue = RGBColorBlue8(colour);
        if ((a.htSubPass && HarmonicTransferMode2Active()) || (seg.selected && !ghost && !grouped)) {
            ColourHalfToWhite(&red, &green, &blue);
        }
        const float minimum = a.editCopy ? 0.0f : 32.0f;
        int32_t alpha = static_cast<int32_t>(std::clamp(B * lambda * 255.0f + 0.5f, minimum, 255.0f));
        const int32_t alpha2 = static_cast<int32_t>(std::clamp(B * lambda2 * 255.0f + 0.5f, minimum, 255.0f));
        NoteHoverDim(body->id, seg.selected, &alpha, a.t100);
        if (phi >= 0.0f) {
            red = TowardsWhite(red, (1.0f - phi) * 0.5f);
            green = TowardsWhite(green, (1.0f - phi) * 0.5f);
            blue = TowardsWhite(blue, (1.0f - phi) * 0.5f);
        }
        uint32_t d = ghost && !(a.htSubPass && HarmonicTransferMode2Active()) ? 4 : 1;
        if (seg.selected && gain <= 0.001f && lit) d *= 2;
        const bool thin = a.lockedLook || (gain <= 0.001f && !a.hoverLook);
        const uint32_t shown = thin ? static_cast<uint32_t>(gain <= 0.01f ? alpha2 : alpha) / (6 * d)
                                    : static_cast<uint32_t>(std::max(alpha, 32)) / d;
        const uint32_t argb = Argb(shown, red, green, blue);
        const float x0 = static_cast<float>(seg.from);
        const float length = static_cast<float>(seg.to - seg.from);
        if (length < kBarMinimumLength) {
            GLAddQuad(a.vertexCount, argb, x0, y - half, length, 2.0f * half);
        } else if (seg.selected && segmentCount == 3 && !thin) {
            // The selected part: an upper half in the colour over a lower half three quarters as bright.
            const uint32_t lower = Argb(shown, red * 3 / 4, green * 3 / 4, blue * 3 / 4);
            GLFillRoundRectF(a.vertexCount, argb, kBarCornerRadius, kCornerLeftTop | kCornerRightTop, x0, y - half,
                             length, half);
            GLFillRoundRectF(a.vertexCount, lower, kBarCornerRadius, kCornerLeftBottom | kCornerRightBottom, x0, y,
                             length, half);
        } else {
            GLFillRoundRectF(a.vertexCount, argb, kBarCornerRadius, kCornersAll, x0, y - half, length, 2.0f * half);
        }
        if (BatchFull(a)) return;
    }
}

// A note's amplitudes swapped for their effected preview while it lives.
class EffectedAmplitudePreview {
public:
    EffectedAmplitudePreview() = default;
    EffectedAmplitudePreview(const EffectedAmplitudePreview&) = delete;
    EffectedAmplitudePreview& operator=(const EffectedAmplitudePreview&) = delete;
    ~EffectedAmplitudePreview() {
        if (saved_ != nullptr) DLNoteDataSetHarmonicPointers(body_, saved_);
    }
    void Begin(DLNote* note) {
        body_ = note->part.body;
        saved_ = DLNotePreviewEffectedAmplitudes(note, 1, DLCurrentTrack);
    }

private:
    DLNoteData* body_ = nullptr;
    uint16_t* const* saved_ = nullptr;
};

// How far a note's Reverse turns its drawing round: the first value of the first active Reverse acting
// on it (track-level, group or its own) / 100; 0 without one.
float ReverseAmount(DLNote* note) {
    constexpr uint32_t kNoType = 65533;
    EffectVoiceRecord records[kEffectVoiceRecordLimit] = {};
    uint16_t count = 0;
    DLCollectVoices(note->part.body, note, kEffectReverse, kNoType, kNoType, kNoType, records, &count, DLCurrentTrack);
    float amount = 0.0f;
    if (count > 0 && records[0].entry != nullptr && records[0].entry->currentSlots != nullptr) {
        amount = records[0].entry->currentSlots[0].value / 100.0f;
    }
    EffectVoiceListFree(records, &count);
    return amount;
}

// The per-frame durations of the note being drawn after its time effects; reused from note to note.
std::vector<float> EffectedSteps;

// A run of a percussion note's bands drawn as one bar of its column spectrum: bands first .. end - 1,
// from the row of the lowest band's frequency (and its bin) up to the row of the highest's.
struct BandGroup {
    int32_t first;
    int32_t end;
    float lowFrequency;
    float frequency;
    float bottom;
    float top;
    int32_t bottomBin;
    int32_t topBin;
};
// The bands' groups of the note being drawn; reused from note to note.
std::vector<BandGroup> BandGroups;

// The column spectrum of a percussion note: on every second pixel column its bands, grouped until a
// group spans 4 pixels, as short vertical bars as bright as their amplitude at that moment; in edit mode
// 64 the bands go into the unpitched strips instead. The frames follow the note's time effects, a
// Reverse blends in the frames counted back from the note's end, and a drum in an open group may be
// lifted to its group's pitched note.
void DrawColumnSpectrum(const NoteDrawArgs& a, const DLNoteData* body, float gain, int32_t startX,
                        int32_t rightLimit) {
    DLNote* note = a.note;
    const int32_t bands = body->harmonicCount;
    const int32_t frames = NoteDataFrameCount(body);
    if (bands <= 0 || frames <= 0) return;
    const bool unpitched = EditMode == kEditModeUnpitched;
    const bool farOut = IsViewZoomedFarOut();
    // The bands of a note in a closed group, or in one drawn folded into another, are not shown.
    const NoteGroupNode* group = note->groupId != 0 ? note->groupNode : nullptr;
    if (!unpitched && group != nullptr && (group->flags & (kGroupFolded | kGroupDrawnFolded)) != 0) return;
    if (!unpitched && !farOut) {
        gain *= DecibelsToGain(static_cast<float>(DLNoteEffectLevelOffset(body, note, DLCurrentTrack)));
    }
    // The bands show the amplitudes after the note's level effects and the frames last as long as its
    // time effects make them, until the frame has drawn 40,000 notes (the caller counted this one); the
    // body's own amplitudes are back when the drawing ends.
    EffectedAmplitudePreview preview;
    const float* effectedSteps = nullptr;
    if ((DrawnNoteCount - 1) / 64 < 625 && !farOut) {
        preview.Begin(note);
        if (DLNoteEffectFrameSteps(note, DLCurrentTrack, &EffectedSteps)) effectedSteps = EffectedSteps.data();
    }
    const auto frameStep = [&](int32_t position) {
        return effectedSteps != nullptr ? static_cast<double>(effectedSteps[position])
                                        : static_cast<double>(NoteDataFrameTimeStep(body, position));
    };
    const float reverse = farOut ? 0.0f : ReverseAmount(note);
    const float reference = unpitched ? UnpitchedPeakLevel : UnpitchedPeakLevel * 0.25f;
    float spacing = 0.0f;
    if (bands >= 2 && body->harmonics[0]->frequency[0] > 0.0f && body->harmonics[1]->frequency[0] > 0.0f) {
        spacing = body->harmonics[1]->frequency[0] - body->harmonics[0]->frequency[0];
    }
    if (!(spacing > 0.0f)) spacing = DLTrackBinWidth(DLCurrentTrack);
    const RGBColor colour = NoteBodyLayerColour(body);
    const float share = std::max(kMinimumGainShare, gain);
    const NoteSet* selection = NoteSelectionSet;
    const bool bandLimited = unpitched && selection != nullptr && selection->upperFrequency > 0.0f;
    const uint32_t divisor = a.lockedLook ? 6 : 1;
    const float groupLift =
        a.layerHasImages && (note->flags & kNoteInOpenGroup) != 0 ? PercussionGroupLift(note, spacing, a.axis) : 0.0f;
    if (std::max(0, startX) >= rightLimit) return;
    // The bands' grouping and rows depend on their frequencies only: the same for every column.
    BandGroups.clear();
    for (int32_t i = 0; i < bands;) {
        BandGroup next{};
        next.first = i;
        next.bottomBin = next.topBin = -1;
        next.lowFrequency = body->harmonics[i]->frequency[0];
        next.bottom = PitchColumnRow(&next.bottomBin, spacing, next.lowFrequency);
        while (i < bands) {
            next.frequency = body->harmonics[i]->frequency[0];
            next.top = PitchColumnRow(&next.topBin, spacing, next.frequency);
            ++i;
            if (next.bottom - next.top >= 4.0f) break;
        }
        next.end = i;
        BandGroups.push_back(next);
    }
    int32_t position = 0;
    double before = 0.0;
    for (int32_t x = std::max(0, startX); x < rightLimit; x += 2) {
        const double t = (a.viewRect.left + x + 1 - a.originX + ViewScrollX) / a.pixelsPerSecond;
        const double intoNote = t - note->placementStart;
        while (position < frames - 1 && before + frameStep(position) <= intoNote) before += frameStep(position++);
        const int32_t frame = body->firstFrame + position;
        const int32_t mirrored = body->firstFrame + (frames - 1 - position);
        const bool columnSelected = unpitched ? InSelectionRange(t) : a.selectedLook;
        const float lift = (columnSelected && !unpitched ? 2.0f : 0.0f) - groupLift;
        for (const BandGroup& run : BandGroups) {
            const int32_t bottomBin = run.bottomBin;
            const int32_t topBin = run.topBin;
            const float lowFrequency = run.lowFrequency;
            const float bottom = run.bottom;
            const float top = run.top;
            const float frequency = run.frequency;
            double sum = 0.0;
            double mirroredSum = 0.0;
            const int32_t count = run.end - run.first;
            for (int32_t i = run.first; i < run.end; ++i) {
                sum += NoteDataHarmonicAmplitude(body, static_cast<uint32_t>(i), frame, kAllLayers) * share;
                if (reverse != 0.0f) {
                    mirroredSum += NoteDataHarmonicAmplitude(body, static_cast<uint32_t>(i), mirrored, kAllLayers) * share;
                }
            }
            if (reverse != 0.0f) sum = reverse * mirroredSum + (1.0 - reverse) * sum;
            double v = sum / count * std::max(1.0, frequency / 3000.0);
            if (v <= 0.5) continue;
            const double level = v / reference;
            const double brightness = unpitched ? level : std::max(0.15, 3.0 * level);
            int32_t alpha = static_cast<int32_t>(std::min(255.0, brightness * 255.0));
            if (position == frames - 1 && intoNote >= before + frameStep(position)) alpha /= 4;
            const bool bandSelected =
                columnSelected && (!bandLimited || (selection->lowerFrequency < frequency + spacing * 0.5f &&
                                                    lowFrequency - spacing * 0.5f < selection->upperFrequency));
            uint32_t red = RGBColorRed8(colour);
            uint32_t green = RGBColorGreen8(colour);
            uint32_t blue = RGBColorBlue8(colour);
            if (bandSelected) ColourHalfToWhite(&red, &green, &blue);
            if (groupLift != 0.0f) {
                // A lifted drum stands out pale on its group's note line.
                red = TowardsWhite(red, kLiftedWhiteness);
                green = TowardsWhite(green, kLiftedWhiteness);
                blue = TowardsWhite(blue, kLiftedWhiteness);
            }
            NoteHoverDim(body->id, bandSelected, &alpha, a.t100);
            GroupFade(a.note, a.t100, &alpha);
            const int32_t shown = alpha / static_cast<int32_t>(divisor);
            if (unpitched && bottomBin >= 0 && topBin >= 0 && groupLift == 0.0f) {
                UnpitchedStripAdd(x, bottomBin, topBin + 1, spacing, static_cast<float>(shown), static_cast<float>(red),
                                  static_cast<float>(green), static_cast<float>(blue));
                continue;
            }
            GLAddQuad(a.vertexCount, Argb(static_cast<uint32_t>(std::max(0, shown)), red, green, blue),
                      static_cast<float>(x), top - lift, 2.0f, std::max(1.0f, bottom - top));
        }
        if (BatchFull(a)) break;
        if (intoNote >= before + frameStep(position) && position == frames - 1) break;
    }
}

// The playback glow of one column at time t: the ribbon swells and brightens just behind the playing
// position (fading over a few tenths of a second) and just ahead of it, and its colour goes towards
// white. r: the reference loudness; A: the alpha factor; half: the half-width; red, green, blue: 8-bit
// components.
void PlaybackGlow(const NoteDrawArgs& a, double t, float loud, float gain, float r, bool pitchOverride, float* A,
                  float* half, uint32_t* red, uint32_t* green, uint32_t* blue) {
    const double p0 = a.playbackTime;
    const double t0 = PlayStartPosition == kNoPlayPosition ? 0.0 : PlayStartPosition / 100.0;
    const double end = PlaybackEndPosition / 100.0;
    if (p0 < 0.0 || t < t0) return;
    float g = a.preview ? gain : gain * 3.0f;
    if (pitchOverride) g *= 2.0f;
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
    *red = TowardsWhite(*red, whiten);
    *green = TowardsWhite(*green, whiten * 0.8);
    *blue = TowardsWhite(*blue, whiten * 0.2);
}

// The colours of the highlight kinds 5..17 (red, green, blue, 0..1); kinds 13 and below 5 have none.
struct HighlightColour {
    float red, green, blue;
};
constexpr HighlightColour kHighlightColours[18] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 1}, {0, 0, 1}, {1, 1, 1},
    {0, 1, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {0, 0, 0}, {1, 0.3f, 0}, {1, 0, 1}, {1, 0.7f, 0}, {1, 0, 0},
};

// The state of one column that the highlight items change.
struct ColumnLook {
    float A;        // alpha factor
    float half;     // half-width, points
    uint32_t red, green, blue;
    bool active;    // a glowing highlight acted on the column
    float sparkles; // sparkle particles the highlights ask for at this column
    float sparkleSpeed;
};

// Applies the entry's highlight items to one column: x the column, t its time, progress the frame's
// place in the note (0..1), behind: the column is lit by the playback behind the playing position.
void ApplyHighlights(const NoteDrawArgs& a, const NoteImageCacheEntry* entry, int32_t x, int32_t startX,
                     int32_t endX, double t, double progress, bool behind, float lambda, float gain, bool lit,
                     ColumnLook* look) {
    for (uint32_t h = 0; h < entry->highlightCount; ++h) {
        const NoteHighlight& item = *entry->highlights[h];
        if (a.t100 < item.startTime) continue;
        const float span = item.duration > 0 ? static_cast<float>(item.duration) : 1.0f;
        const float P = std::min(1.0f, static_cast<float>(a.t100 - item.startTime) / span);
        const uint32_t kind = item.kind;
        if (kind == 0) {
            look->A *= P;
        } else if (kind == 1) {
            look->A *= 1.0f - P;
        } else if (kind == 3) {
            if (x == startX + static_cast<int32_t>(P * static_cast<float>(endX - startX))) look->A *= 4.0f;
        } else if (kind == 4) {
            const double k = 2.0 * std::min(P, 1.0f - P);
            look->red = TowardsWhite(look->red, k);
            look->green = TowardsWhite(look->green, k * 0.8);
            look->blue = TowardsWhite(look->blue, k * 0.2);
        } else if ((kind >= 5 && kind <= 12) || (kind >= 14 && kind <= 17)) {
            double strength = 2.0 * std::min(P, 1.0f - P);
            if (kind <= 12) {
                const double lo = item.value1;
                const double hi = item.value2;
                if (t < lo - 0.2 || t > hi + 0.2) continue;
                const double distance = t < lo ? lo - t : (t > hi ? t - hi : 0.0);
                strength *= std::max(0.0, 1.0 - distance / 0.2);
                if (kind >= 6 && kind <= 9) {
                    const double quarter = static_cast<double>(kind - 6) * 0.25;
                    const bool last = kind == 9;
                    if (progress < quarter || (last ? progress > 1.0 : progress >= quarter + 0.25)) continue;
                }
            }
            if (!(strength > 0.0)) continue;
            const bool variant = (item.flags & 4u) != 0;
            const HighlightColour& c = kHighlightColours[kind];
            if (!variant) {
                if (kind != 5) {
                    look->red = static_cast<uint32_t>(c.red * 255.0f + 0.5f);
                    look->green = static_cast<uint32_t>(c.green * 255.0f + 0.5f);
                    look->blue = static_cast<uint32_t>(c.blue * 255.0f + 0.5f);
                }
                if (kind >= 14) look->red = 255;
            } else if (behind) {
                look->red = Towards(look->red, c.red * 255.0, strength);
                look->green = Towards(look->green, c.green * 255.0, strength);
                look->blue = Towards(look->blue, c.blue * 255.0, strength);
                if (kind >= 14) {
                    look->half += static_cast<float>(strength * 5.0 + 0.5) + item.value1 * 0.2f;
                } else {
                    look->half += static_cast<float>(strength * 10.0 + 0.5);
                }
            }
            look->active = true;
            const float g2 = variant && lit ? gain * 3.0f : gain;
            const float perKind = kind <= 9 ? 32.0f : (kind <= 12 ? 64.0f : 16.0f);
            const float speed = kind <= 9 ? 80.0f : (kind <= 12 ? 60.0f : 80.0f);
            look->sparkles += (1.0f - P) * g2 * lambda * perKind;
            look->sparkleSpeed = std::max(look->sparkleSpeed, g2 * lambda * speed);
        }
    }
}

// The time of view column x: the moment the column shows.
double ColumnTime(const NoteDrawArgs& a, int32_t x) {
    return (a.viewRect.left + x + 1 - a.originX + ViewScrollX) / a.pixelsPerSecond;
}

// Whether the playback glow can act on a column from fromX to rightLimit - 1 (see PlaybackGlow).
bool GlowReaches(const NoteDrawArgs& a, int32_t fromX, int32_t rightLimit) {
    if (!a.currentTrackPlaying || (a.preview && !a.playedLook)) return false;
    const double p0 = a.playbackTime;
    if (p0 < 0.0) return false;
    const double t0 = PlayStartPosition == kNoPlayPosition ? 0.0 : PlayStartPosition / 100.0;
    const double end = PlaybackEndPosition / 100.0;
    return !(ColumnTime(a, rightLimit - 1) < t0 || ColumnTime(a, fromX) >= std::max(p0, std::min(end, p0 + 0.2)));
}

// Whether the note's columns from fromX to rightLimit - 1 look the same from frame to frame, so that
// they can be kept with its image: no highlight item, sparkles, spotlight (spotlit), hover fade (the
// note under the pointer), group fold or playback glow acts on them.
bool KeepsColumns(const NoteDrawArgs& a, const NoteImageCacheEntry* entry, int32_t fromX, int32_t rightLimit,
                  bool spotlit) {
    if (spotlit || entry->highlightCount > 0 || (a.layerDisplayFlags & kLayerSparkles) != 0) return false;
    if ((a.note->flags & kNoteOpensGroup) != 0) return false;
    const uint32_t bodyId = entry->body != nullptr ? entry->body->id : 0;
    if (EditMode != kEditModeUnpitched && HoverNoteBodyId != 0 && bodyId == HoverNoteBodyId) return false;
    return !GlowReaches(a, fromX, rightLimit);
}

// Everything else the kept columns of the note are worked out from (see NoteColumnInputs).
NoteColumnInputs ColumnInputs(const NoteDrawArgs& a, const NoteImageCacheEntry* entry, float gain, float levelGain,
                              float w, float reference, int32_t startX, uint32_t voices) {
    NoteColumnInputs in{};
    const long whole = std::lround(ViewScrollX);
    in.pixelsPerSecond = a.pixelsPerSecond;
    in.scrollFraction = static_cast<double>(ViewScrollX) - static_cast<double>(whole);
    in.columnBase = static_cast<int32_t>(a.viewRect.left + startX - a.originX + whole);
    in.placementStart = a.note->placementStart;
    in.placementEnd = a.note->placementEnd;
    in.gain = gain;
    in.levelGain = levelGain;
    in.halfWidth = w;
    in.reference = reference;
    const bool transfer2 = HarmonicTransferMode2Active();
    const NoteSet* selection = NoteSelectionSet;
    const bool readsSelection = a.selectedLook || transfer2 || EditMode == kEditModeUnpitched;
    in.selectionStart = readsSelection && selection != nullptr ? selection->start : -1.0f;
    in.selectionEnd = readsSelection && selection != nullptr ? selection->end : -1.0f;
    in.axisHeight = a.axis.height;
    in.axisLow = a.axis.fLow;
    in.axisHigh = a.axis.fHigh;
    in.axisLogScale = a.axis.logScale;
    in.axisLogLow = a.axis.logLow;
    in.topMargin = ViewTopMargin;
    in.backingScaleX = BackingScaleX;
    in.backingScaleY = BackingScaleY;
    in.editMode = EditMode;
    in.voices = voices;
    in.looks = (a.selectedLook ? kColumnLookSelected : 0u) | (a.hoverLook ? kColumnLookHover : 0u) |
               (a.lockedLook ? kColumnLookLocked : 0u) | (a.htSubPass ? kColumnLookTransferSubPass : 0u) |
               (a.editCopy ? kColumnLookEditCopy : 0u) | (transfer2 ? kColumnLookTransferWindow : 0u);
    in.imageFlags = entry->flags & (kNoteImageFlat | kNoteImageGhost | kNoteImagePitchQuantize);
    return in;
}

// The ribbon of a harmonic note's display image, column by column.
void DrawImageColumns(const NoteDrawArgs& a, NoteImageCacheEntry* entry, float gain,
                      float levelGain, float w, int32_t startX, int32_t endX, int32_t rightLimit) {
    const DLNote* note = a.note;
    const int32_t width = a.viewRect.right - a.viewRect.left;
    const float scroll = ViewScrollX;
    const float boost = (entry->flags & kNoteImageFlat) != 0 ? 1.0f : 2.0f;
    const bool ghost = (entry->flags & kNoteImageGhost) != 0;
    const float reference = ReferenceLevel(a, entry->body != nullptr ? entry->body->flags : int16_t{0});
    const bool transfer2 = HarmonicTransferMode2Active();
    const bool unpitched = EditMode == kEditModeUnpitched;
    const bool selectionRange = SelectionHasTimeRange();
    const float floor = a.editCopy ? 0.0f : kMinimumBrightness;
    const uint32_t minimumAlpha = a.editCopy ? 0 : kMinimumAlpha;
    const double p0 = a.playbackTime;
    const bool spotlight = ViewSpotlight.duration > 0.0f && a.hoverLook &&
                           (ViewSpotlight.noteType == 0 || ViewSpotlight.noteType == 2);
    const bool sourceNote = ViewSpotlight.duration > 0.0f && ViewSpotlight.sourceBodyId != 0 &&
                            entry->body != nullptr && ViewSpotlight.sourceBodyId == entry->body->id;
    const bool sourceTimeOnly = ViewSpotlight.duration > 0.0f && ViewSpotlight.sourceBodyId == 0 &&
                                ViewSpotlight.sourceTime >= 0.0f;
    const float trackStep = DLCurrentTrack >= 0 ? static_cast<float>(DLTracks[DLCurrentTrack].timeStep) : 0.01f;
    // Extra voices (Harmony, Chord) as effect lines, as many as the free room allows.
    uint32_t voices = 0;
    if (!unpitched && !a.htSubPass && entry->voiceLogFrequencies != nullptr && entry->voiceLoudness != nullptr) {
        const int64_t room = static_cast<int64_t>(GuiVertexBatchCapacity) - static_cast<int64_t>(*a.vertexCount);
        voices = static_cast<uint32_t>(std::min<int64_t>(entry->voiceCount, std::max<int64_t>(0, room / 131072)));
    }
    const int32_t fromX = std::max(0, startX);
    if (fromX >= rightLimit) return;
    // Columns whose look stays the same from frame to frame are kept with the image and copied.
    NoteColumnCache* keep = nullptr;
    if (KeepsColumns(a, entry, fromX, rightLimit, spotlight || sourceNote || sourceTimeOnly)) {
        const NoteColumnInputs inputs = ColumnInputs(a, entry, gain, levelGain, w, reference, startX, voices);
        const int64_t limit = static_cast<int64_t>(GuiVertexBatchCapacity) - NoteVertexReserve;
        if (NoteColumnCacheDraw(entry->columns, inputs, startX, fromX, rightLimit, a.vertexCount, limit,
                                a.columnLevels, width)) {
            return;
        }
        keep = NoteColumnCacheBegin(&entry->columns, inputs, startX, fromX, *a.vertexCount);
    }
    int32_t f = 0;
    double before = 0.0;  // seconds of the image's frames before f
    int32_t x = fromX;
    bool reachedEnd = false;
    for (; x < rightLimit; ++x) {
        if (keep != nullptr) NoteColumnCacheNextColumn(keep, *a.vertexCount);
        const double t = (a.viewRect.left + x + 1 - a.originX + scroll) / a.pixelsPerSecond;
        const double intoNote = t - note->placementStart;
        while (f < entry->frameCount - 1 && before + entry->timeSteps[f] <= intoNote) before += entry->timeSteps[f++];
        if (intoNote >= before + entry->timeSteps[f] && f == entry->frameCount - 1) {
            reachedEnd = true;
            break;
        }
        const float step = entry->timeSteps[f] > 0.0f ? entry->timeSteps[f] : 1.0f;
        const float frac = static_cast<float>((intoNote - before) / step);
        float logF = entry->logFrequencies[f];
        if (logF < 0.0f) continue;
        float loud = entry->loudness[f];
        const NoteImageColour& c = entry->colours[f];
        // The image keeps 16-bit channels; the batch takes 8 bits.
        float red = c.red / 257.0f;
        float green = c.green / 257.0f;
        float blue = c.blue / 257.0f;
        if (frac < 0.5f && f > 0 && entry->logFrequencies[f - 1] > 0.0f) {
            const float wp = 0.5f - frac;
            const float wc = frac + 0.5f;
            if ((entry->flags & kNoteImagePitchQuantize) == 0) logF = wp * entry->logFrequencies[f - 1] + wc * logF;
            loud = wp * entry->loudness[f - 1] + wc * loud;
            const NoteImageColour& p = entry->colours[f - 1];
            red = wp * p.red / 257.0f + wc * red;
            green = wp * p.green / 257.0f + wc * green;
            blue = wp * p.blue / 257.0f + wc * blue;
        } else if (frac >= 0.5f && f < entry->frameCount - 2 && entry->logFrequencies[f + 1] > 0.0f) {
            const float wn = frac - 0.5f;
            const float wc = 1.5f - frac;
            if ((entry->flags & kNoteImagePitchQuantize) == 0) logF = wn * entry->logFrequencies[f + 1] + wc * logF;
            loud = wn * entry->loudness[f + 1] + wc * loud;
            const NoteImageColour& n = entry->colours[f + 1];
            red = wn * n.red / 257.0f + wc * red;
            green = wn * n.green / 257.0f + wc * green;
            blue = wn * n.blue / 257.0f + wc * blue;
        }
        float y = RowOfLog(a, logF);
        const bool inWindow = transfer2 && t >= a.note->placementStart - 0.001 && InSelectionRange(t);
        bool selected = false;
        if (unpitched) {
            selected = InSelectionRange(t);
        } else if (a.selectedLook) {
            const double end = note->placementEnd;
            selected = !selectionRange || InSelectionRange(t) || InSelectionRange(end);
        }
        float lambda = Brightness(loud, gain, reference, floor);
        float lambda2 = Brightness(loud, gain, reference, 0.0f);
        if (selected) {
            lambda = std::min(1.0f, lambda * boost);
            lambda2 = std::min(1.0f, lambda2 * boost);
        }
        const float baseAlpha = std::clamp(lambda * 255.0f + 0.5f, 0.0f, 255.0f);
        const float baseAlpha2 = std::clamp(lambda2 * 255.0f + 0.5f, 0.0f, 255.0f);
        ColumnLook look{1.0f, w, static_cast<uint32_t>(red + 0.5f), static_cast<uint32_t>(green + 0.5f),
                        static_cast<uint32_t>(blue + 0.5f), false, 0.0f, 0.0f};
        const bool glowLit = ColumnGlowLit(a, t);
        const double t0 = PlayStartPosition == kNoPlayPosition ? 0.0 : PlayStartPosition / 100.0;
        const bool behind = glowLit && p0 >= 0.0 && t >= t0 && t < p0;
        if (glowLit) {
            PlaybackGlow(a, t, loud, gain, reference, (entry->flags & kNoteImageFlat) != 0, &look.A, &look.half, &look.red,
                         &look.green, &look.blue);
        }
        if (entry->highlightCount > 0) {
            const double progress = entry->frameCount > 0 ? static_cast<double>(f) / entry->frameCount : 0.0;
            ApplyHighlights(a, entry, x, startX, endX, t, progress, behind, lambda, gain, glowLit, &look);
        }
        if ((a.layerDisplayFlags & kLayerSparkles) != 0) {
            // Sparkles spring from the ribbon just behind the playing position and where highlights glow.
            const float up = static_cast<float>(a.viewRect.bottom - a.viewRect.top - ViewBottomMargin) - y;
            const uint32_t sparkColour = Argb(static_cast<uint32_t>(lambda * 255.0f), look.red, look.green, look.blue);
            float G = a.preview ? gain : gain * 3.0f;
            if ((entry->flags & kNoteImageFlat) != 0) G *= 2.0f;
            if (behind && p0 - t < trackStep) {
                SpawnParticles(sparkColour, 0, static_cast<int32_t>(G * 16.0f * lambda), static_cast<float>(x), up,
                               G * 0.3f, lambda * 160.0f, kSparkleLifetime);
            }
            if (look.sparkles >= 1.0f) {
                SpawnParticles(sparkColour, 0, static_cast<int32_t>(look.sparkles), static_cast<float>(x), up, G * 0.3f,
                               look.sparkleSpeed, kSparkleLifetime);
            }
        }
        if (!look.active &&
            (inWindow || (selected && !ghost && (entry->flags & kNoteImageFlat) == 0))) {
            ColourHalfToWhite(&look.red, &look.green, &look.blue);
        }
        if (EditMode == kEditModeJoin && f == 0) {
            look.red = look.green = look.blue = 255;
            look.half *= 2.0f;
        }
        int32_t alpha = static_cast<int32_t>(
            std::clamp(look.A * baseAlpha + 0.5f, static_cast<float>(minimumAlpha), 255.0f));
        int32_t alpha2 = static_cast<int32_t>(
            std::clamp(look.A * baseAlpha2 + 0.5f, static_cast<float>(minimumAlpha), 255.0f));
        uint32_t divisor = 1;
        if (ghost && !inWindow) divisor *= 4;
        if (!a.htSubPass && transfer2 && inWindow) divisor *= 4;
        NoteHoverDim(entry->body != nullptr ? entry->body->id : 0, selected, &alpha, a.t100);
        SpotlightColumn spot{alpha, alpha2, divisor, look.half, look.red, look.green, look.blue};
        if (spotlight && !(ViewSpotlight.selectedOnly != 0 && !selected)) {
            SpotlightShade(t, PointerTime, ViewSpotlight.duration, 0, &spot);
        }
        if (sourceTimeOnly) {
            SpotlightShade(t, ViewSpotlight.sourceTime, std::min(ViewSpotlight.duration, 3.0f * trackStep), 1, &spot);
        } else if (sourceNote) {
            SpotlightShade(t, ViewSpotlight.sourceTime >= 0.0f ? ViewSpotlight.sourceTime : t, ViewSpotlight.duration,
                           1, &spot);
        }
        alpha = spot.alpha;
        alpha2 = spot.alpha2;
        divisor = spot.divisor;
        float half = spot.halfWidth;
        // A note of a folding or unfolding group fades with it and slides with its frame.
        y += GroupFade(note, a.t100, &alpha);
        GroupFade(note, a.t100, &alpha2);
        const float px = static_cast<float>(x);
        const bool withinNote = intoNote < note->placementEnd - note->placementStart;
        if (a.htSubPass) {
            const uint32_t argb = Argb(static_cast<uint32_t>(alpha) / divisor, spot.red, spot.green, spot.blue);
            GLAddLine(a.vertexCount, argb, argb, px, y - half, px, y + half);
        } else {
            if (selected) {
                if (loud == 0.0f) divisor *= 2;
                half *= 1.5f;
            }
            uint32_t shown = 0;
            if (!a.lockedLook) {
                if (loud == 0.0f && !a.hoverLook) divisor *= 6;
                shown = withinNote && loud == 0.0f && !a.hoverLook ? static_cast<uint32_t>(alpha2) / divisor
                                                                    : static_cast<uint32_t>(std::max(alpha, 32)) / divisor;
            } else {
                divisor *= 6;
                shown = static_cast<uint32_t>(loud == 0.0f ? alpha2 : alpha) / divisor;
            }
            const uint32_t lower = Argb(shown, spot.red, spot.green, spot.blue);
            const uint32_t upper =
                selected ? Argb(shown, spot.red * 3 / 4, spot.green * 3 / 4, spot.blue * 3 / 4) : lower;
            // The stereo split shows only where the halves differ; one line covers the same pixels as two.
            if (upper == lower) {
                GLAddLine(a.vertexCount, lower, lower, px, y - half, px, y + half);
            } else {
                const float pan = static_cast<float>(entry->pans[f]);
                const float split = y - 0.95f * half + 0.95f * half * (pan + 127.0f) / 127.0f;
                GLAddLine(a.vertexCount, upper, upper, px, y - half, px, split);
                GLAddLine(a.vertexCount, lower, lower, px, split, px, y + half);
            }
        }
        // The extra voices' lines, half as thick, as bright as their own loudness.
        for (uint32_t v = 0; v < voices; ++v) {
            const float voiceLoud = entry->voiceLoudness[v][f];
            const float voiceLog = entry->voiceLogFrequencies[v][f];
            if (!(voiceLoud > 0.0f) || voiceLog < 0.0f) continue;
            float vl = Brightness(voiceLoud, gain, reference, floor);
            if (selected) vl = std::min(1.0f, vl * boost);
            const uint32_t va = static_cast<uint32_t>(std::clamp(vl * 255.0f + 0.5f, 0.0f, 255.0f)) / divisor;
            const float vy = RowOfLog(a, voiceLog);
            const float vh = half * 0.5f;
            const uint32_t argb = Argb(va, spot.red, spot.green, spot.blue);
            GLAddLine(a.vertexCount, argb, argb, px, vy - vh, px, vy + vh);
            if (a.columnLevels != nullptr && x < width) a.columnLevels[x] += voiceLoud * levelGain;
            if (keep != nullptr) NoteColumnCacheLevel(keep, voiceLoud * levelGain);
        }
        if (a.columnLevels != nullptr && x < width) a.columnLevels[x] += levelGain * loud;
        if (keep != nullptr) NoteColumnCacheLevel(keep, levelGain * loud);
        if (BatchFull(a)) return;  // a cut run is not kept
    }
    if (keep != nullptr) NoteColumnCacheEnd(keep, x, reachedEnd, *a.vertexCount);
}

}  // namespace

bool IsViewZoomedFarOut() { return ViewZoomX < kFarOutZoom; }

void ColourHalfToWhite(uint32_t* red, uint32_t* green, uint32_t* blue) {
    *red += (255 - std::min(*red, 255u)) / 2;
    *green += (255 - std::min(*green, 255u)) / 2;
    *blue += (255 - std::min(*blue, 255u)) / 2;
}

void NoteHoverDim(uint32_t bodyId, bool exempt, int32_t* alpha, uint32_t t100) {
    if (exempt) return;
    const int32_t h = std::min(*alpha / 2, 64);
    *alpha = std::max(0, *alpha - h);
    if (EditMode == kEditModeUnpitched || h <= 0 || HoverNoteBodyId == 0 || bodyId != HoverNoteBodyId) return;
    if (HoverNote >= 0) {
        const int64_t since = static_cast<int64_t>(t100) - static_cast<int64_t>(HoverNoteSince);
        *alpha += static_cast<int32_t>(std::clamp<int64_t>(since * h / 10, 0, h));
        return;
    }
    // The pointer left the note: the brightness it had won goes again over 0.3 s.
    const int64_t d = static_cast<int64_t>(t100) - static_cast<int64_t>(HoverNoteLeftAt);
    if (d < 0 || d > 29) return;
    const int64_t held = static_cast<int64_t>(HoverNoteLeftAt) - static_cast<int64_t>(HoverNoteSince);
    const int64_t v = std::clamp<int64_t>(held * h / 10, 0, h);
    if (v <= 0) return;
    const int64_t n = v * 30 / h;
    if (n <= 0) return;
    *alpha += static_cast<int32_t>(std::clamp<int64_t>(v - v * d / n, 0, v));
}

void SpotlightShade(double t, double centre, double width, int32_t mode, SpotlightColumn* column) {
    const double low = centre - width / 2.0;
    const double high = centre + width / 2.0;
    if (t < low || t >= high) return;
    const double edge = std::min(high - t, t - low);
    const double fade = t <= centre ? ViewSpotlight.fadeIn : ViewSpotlight.fadeOut;
    const double s = ViewSpotlight.brightness * std::min(1.0, edge / std::max(0.001, fade));
    column->alpha = static_cast<int32_t>(std::min(255.0, column->alpha * (1.0 + s) + 0.5));
    column->alpha2 = static_cast<int32_t>(std::min(255.0, column->alpha2 * (1.0 + s) + 0.5));
    const auto lift = [s](uint32_t c) {
        return static_cast<uint32_t>(std::min(255.0, s * 255.0 + (1.0 - s) * std::min(c, 255u) + 0.5));
    };
    column->red = lift(column->red);
    column->green = lift(column->green);
    column->blue = lift(column->blue);
    if (mode == 0) {
        column->halfWidth *= static_cast<float>(std::min(1.5, s + 1.2));
    } else {
        column->halfWidth = std::max(2.0f, static_cast<float>(column->halfWidth * (1.0 - s)));
    }
    column->divisor = 1;
}

bool DrawNote(const NoteDrawArgs& a) {
    if (BatchFull(a)) return false;
    DLNote* note = a.note;
    const DLNoteData* body = a.ghostBody != nullptr ? a.ghostBody : note->part.body;
    if (body == nullptr) return false;
    const bool percussion = NoteDataIsPercussion(body);
    const bool ghost = a.ghostBody != nullptr;
    if (ghost && percussion && (HarmonicTransferMode1Active() || HarmonicTransferMode2Active())) return false;

    const double pps = a.pixelsPerSecond;
    const int32_t startPx = static_cast<int32_t>(note->placementStart * pps);
    const int32_t endPx = static_cast<int32_t>(note->placementEnd * pps);
    const int32_t scroll = static_cast<int32_t>(std::lround(ViewScrollX));
    const int32_t shift = a.originX - (a.viewRect.left + scroll);
    const int32_t startX = startPx + shift;
    const int32_t rightLimit =
        std::min({a.panelLeft - a.viewRect.left, a.viewRect.right - a.viewRect.left, endPx + shift});

    // The display gain: the layer's level with the track's level offset; none without a layer.
    const uint16_t layerId = body->layerBlock[0].layerId == 0xFFFF ? 0 : body->layerBlock[0].layerId;
    const DLLayer* layer = DLLayerById(layerId, DLCurrentTrack);
    const int32_t trackLevel = DLCurrentTrack >= 0 ? DLTracks[DLCurrentTrack].mixValues[kTrackMixMaster] : 0;
    const float gain = layer != nullptr ? LayerLevelToGain(layer->level + trackLevel) : 0.0f;
    const float levelGain = layer != nullptr ? gain : 0.0f;

    const float viewHeight = static_cast<float>(a.viewRect.bottom - a.viewRect.top);
    const float w0 = std::max(1.0f, static_cast<float>(a.lineWidth == 0 ? 6 : a.lineWidth) *
                                        std::max(1.0f, viewHeight / 1400.0f));
    if (!ghost && !a.firstPass && DLCurrentTrack >= 0) DLNoteResolveGroup(&DLTracks[DLCurrentTrack], note);
    if (percussion) {
        if (!a.firstPass && !ghost) {
            ++DrawnNoteCount;
            DrawColumnSpectrum(a, body, gain, startX, rightLimit);
        }
        return true;
    }
    float w = w0;
    ScaleByPitchZoom(&w);
    if (EditMode == kEditModeUnpitched) w *= 0.5f;

    const bool playing = a.playedLook && a.playbackTime >= note->placementStart && a.playbackTime < note->placementEnd;
    if (StraightNotesActive() && !playing) {
        if (!a.firstPass) DrawStraightBar(a, body, gain, levelGain, w, startX, rightLimit, shift);
        return false;
    }

    // A note's own image is its current (not ghost) entry; a ghost's is the ghost entry of its snapshot.
    const uint32_t key = body->id;
    uint32_t found = 0;
    int32_t index = NoteImageCacheFindKey(key, body, ghost, &found) != nullptr ? static_cast<int32_t>(found) : -1;
    if (!ghost && index >= 0 && (note->flags & kNoteRenderHook) != 0) {
        note->flags &= ~kNoteRenderHook;
        NoteImageCacheRemoveAt(static_cast<uint32_t>(index));
        index = -1;
    }
    NoteImageCacheEntry* entry = index >= 0 ? NoteImageCacheEntryAt(static_cast<uint32_t>(index)) : nullptr;
    if (entry == nullptr) {
        if (NoteImageCacheEntryCount() >= static_cast<uint32_t>(kNoteImageCacheCapacity)) return true;
        entry = NoteImageBuild(note, body, nullptr, 0, ghost, ghost ? static_cast<int64_t>(key) : -1, nullptr, nullptr);
        if (entry == nullptr) return true;
        index = -1;
        for (uint32_t i = NoteImageCacheEntryCount(); i-- > 0;) {
            if (NoteImageCacheEntryAt(i) == entry) {
                index = static_cast<int32_t>(i);
                break;
            }
        }
        if (index < 0) return true;
    }
    entry->flags |= kNoteImageDrawn;
    if (a.firstPass || entry->frameCount <= 0) return true;
    ++DrawnNoteCount;
    // The drawn end reaches over the frames an effect tail (reverb, delay) adds after the note.
    const double tailEnd = note->placementEnd + static_cast<double>(entry->tailFrames) * body->timeStep;
    const int32_t imageRight = std::min({a.panelLeft - a.viewRect.left, a.viewRect.right - a.viewRect.left,
                                         static_cast<int32_t>(tailEnd * pps) + shift});
    DrawImageColumns(a, entry, gain, levelGain, w, startX, endPx + shift, imageRight);
    NoteImageExpireHighlights(entry, index);
    return true;
}
