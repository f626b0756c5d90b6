// The standard MIDI file export (see midi_file_export.h): channel assignment, the frame walk of each
// note track (with key pressure and pitch bend in the expressive variant) and the temporary file renamed
// over the target.
#include "app/midi_file_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/timing/bar_ranges.h"
#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_body_readers.h"
#include "document/notes/note_data.h"
#include "document/notes/note_pitch_estimation.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/notes/notes_in_start_order.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/progress_overlay.h"
#include "notation/drum_keys.h"
#include "notation/midi_export_ticks.h"
#include "notation/midi_file_writing.h"
#include "notation/midi_tempo_track.h"
#include "notation/midi_track_header.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/key_state.h"
#include "platform/message_text.h"
#include "recognition/layer_display.h"
#include "document/tracks/layer_operations.h"
#include "render/mix_gains.h"
#include "render/note_rendering.h"

namespace {

// Bounds the melodic layers that the channel assignment counts; of these, the first
// kMaxLayerChannels get a channel.
constexpr uint32_t kMaxChannelEntries = 768;
// MIDI has 16 channels and one of them is kept for the drums.
constexpr uint32_t kMaxLayerChannels = 15;
// The number of notes of one track that can be held rendered at once. A note that finds no free
// slot is tried again on the next frame and then starts late.
constexpr uint32_t kSlots = 128;
constexpr uint16_t kLayerZeroMark = 65535;
// Makes a note percussive like kNoteDataPercussion does, but WalkTrack applies its exported-hit
// test to kNoteDataPercussion alone.
constexpr int16_t kRebuiltPercussion = 0x80;
// The middle of the 14-bit bend range, meaning no bend. On the wire it is the low byte 0x00 and
// the high byte 0x40, as 0x40 << 7 is 8192.
constexpr uint32_t kBendCentre = 8192;
constexpr double kReferencePitch = 440.0;
// A bend is written when the pitch moved more than this (in semitones) since the key's last one.
constexpr float kBendPitchTolerance = 0.05f;

// Judges the note by its first layer block; the mark 65535 stands for layer 0.
uint16_t LayerOf(const DLNoteData* body) {
    const uint16_t id = body->layerBlock[0].layerId;
    return id == kLayerZeroMark ? 0 : id;
}

bool IsPercussive(const DLNoteData* body) { return (body->flags & (kNoteDataPercussion | kRebuiltPercussion)) != 0; }

// A note being walked together with its rendered body, which the slot owns until releaseSlot
// destroys it. The position counts in start order, not in the track's note list, and -1 marks a
// free slot.
struct ActiveNoteSlot {
    int32_t position = -1;
    DLNoteData* rendered = nullptr;
    float level = 0.0f;
    uint8_t key = 0;
    int32_t endFrame = 0;
    int32_t originFrame = 0;  // the track frame of the note's own frame 0 (its placement start)
};

// What one of the 128 keys of the channel is doing. A count of 0 means the key is silent;
// otherwise position names the note that holds it, and another note on that key has to wait.
struct KeyNoteState {
    int32_t position = -1;
    float lastPitch = 0.0f;      // pitch number of the last bend written for the key; 0 = none
    uint32_t lastPressure = 0;   // last key pressure written; 0 = none
    int32_t pressureFrame = 0;   // frame of the last pressure update
    uint8_t count = 0;
};

// Owns the index array, which is released with free on every way out of the walk.
struct StartOrder {
    uint32_t* indexes = nullptr;
    uint32_t count = 0;
    ~StartOrder() { std::free(indexes); }
};

// Writes the bytes of one event after its delta from the last event's tick.
class EventWriter {
public:
    explicit EventWriter(std::FILE* file) : file_(file) {}
    // The tick must not lie before the last one, since the unsigned difference would wrap to a
    // huge delta. The first failure sticks in ok_ and suppresses all later writes, so callers need
    // to test ok() just once, at the end.
    void Event(uint32_t tick, uint8_t status, uint8_t a, uint8_t b) {
        ok_ = ok_ && WriteMidiVarLen(file_, tick - last_) > 0;
        last_ = tick;
        const uint8_t bytes[] = {status, a, b};
        ok_ = ok_ && std::fwrite(bytes, 1, 3, file_) == 3;
    }
    uint32_t last() const { return last_; }
    bool ok() const { return ok_; }

private:
    std::FILE* file_;
    uint32_t last_ = 0;
    bool ok_ = true;
};

// The values that stay the same for all tracks of one export. The frame range excludes endFrame,
// and step is the length of a frame in seconds. channelCounter is the next free channel and not a
// count: because the drum channel is skipped, ten melodic layers leave it at 11.
struct ExportRun {
    int32_t track;
    const DLTrack* record;
    const NoteSet* set;
    double step;
    float rangeStart;
    int32_t firstFrame;
    int32_t endFrame;
    uint32_t channelCounter;
    uint32_t drum;
    bool expressive;
    // The track's drum layers (DrumKeyForLayerName gives them a key), by layer id.
    std::vector<bool> drumLayers;
};

// Whether the note goes to the drum track: a percussive note, or any note of a drum layer (a drum
// layer's notes are drums even where their bodies lack the percussion bit).
bool IsDrumNote(const ExportRun& run, const DLNoteData* body, uint16_t layer) {
    return IsPercussive(body) || (layer < run.drumLayers.size() && run.drumLayers[layer]);
}

enum class WalkResult { kDone, kCancelled };

// The level (summed amplitudes of every harmonic and layer) and the fundamental of the slot's rendered
// body at a track frame.
float LevelAtFrame(const ActiveNoteSlot& slot, int32_t frame) {
    // A rendered body counts its frames from the note's placement start: with originFrame 200,
    // track frame 230 is body frame 30.
    return NoteDataHarmonicEnergy(slot.rendered, frame - slot.originFrame, kEveryLayer, 0, 0, nullptr);
}
float FrequencyAtFrame(const ActiveNoteSlot& slot, int32_t frame) {
    return NotePitchAtFrame(slot.rendered, frame - slot.originFrame);
}

// The pitch bend (-8192..8191, 1/40 cent a step) that takes key to frequency.
int32_t BendFor(uint8_t key, float frequency) {
    // A quarter tone above the key is 50 cents and gives about 2000. The clamp limits the bend to
    // roughly 205 cents either way.
    const double cents = 1200.0 * std::log(frequency / DLPitchToFrequency(key, kReferencePitch)) / std::log(2.0);
    const double bend = std::trunc(cents * 40.0);
    return static_cast<int32_t>(std::clamp(bend, -8192.0, 8191.0));
}

// The frame walk of one note track: layerId's notes on channel, or the percussive notes of every layer
// on the drum track. The expressive variant of a layer track takes each note's frames from its body and
// follows its level with key pressure and the pitch of one note of the channel with pitch bend.
WalkResult WalkTrack(const ExportRun& run, EventWriter& out, uint8_t channel, uint16_t layerId, bool drums,
                     uint32_t trackNumber) {
    StartOrder order;
    // Positions index this array, and its entries index the track's note list. The loop below can
    // stop at the first note that starts later because of this order.
    order.indexes = NotesInStartOrder(run.track, true, false, nullptr, &order.count);
    const DLNoteList& list = run.record->noteLists[0];
    const bool expressive = run.expressive && !drums;
    ActiveNoteSlot slots[kSlots];
    KeyNoteState keys[128];
    // Notes before this position have ended or do not belong to this track, so each frame's scan
    // can begin here.
    uint32_t firstPosition = 0;
    // The position of the note whose pitch the channel's bend follows, or -1. Pitch bend acts on
    // the whole channel, so two notes cannot steer it at once.
    int32_t bendOwner = -1;
    uint32_t lastBend = kBendCentre;
    WalkResult result = WalkResult::kDone;
    // Also gives up the bend if the slot's note owned it, so that another note can take it over.
    auto releaseSlot = [&bendOwner](ActiveNoteSlot& slot) {
        if (slot.rendered != nullptr) {
            DLNoteDataDestroy(slot.rendered);
            delete slot.rendered;
        }
        if (bendOwner == slot.position) bendOwner = -1;
        slot = ActiveNoteSlot{};
    };
    auto slotOf = [&slots](int32_t position) -> ActiveNoteSlot* {
        for (ActiveNoteSlot& s : slots) {
            if (s.position == position) return &s;
        }
        return nullptr;
    };
    for (int32_t f = run.firstFrame; f < run.endFrame && order.indexes != nullptr; ++f) {
        // The cancel key is polled on every hundredth frame only; a cancel leaves through the
        // clean-up below the loop, which frees the rendered bodies.
        if (f % 100 == 0) {
            if (IsUserCancelKeyDown() != 0) {
                result = WalkResult::kCancelled;
                break;
            }
            const int32_t parts = static_cast<int32_t>(run.channelCounter + run.drum);
            if (parts > 0) {
                SetProgress(static_cast<int32_t>(trackNumber - 1) * 100 / (parts + 1) +
                                (f - run.firstFrame) * 100 / parts / (run.endFrame - run.firstFrame),
                            nullptr, false);
            }
        }
        const uint32_t tick = SecondsToMidiTicks(run.track, static_cast<float>(f * run.step), run.rangeStart);
        int32_t firstActive = -1;
        for (uint32_t p = firstPosition; p < order.count; ++p) {
            if (order.indexes[p] >= list.count) continue;
            const auto position = static_cast<int32_t>(p);
            const DLNote* note = &list.notes[order.indexes[p]];
            const DLNoteData* body = note->part.body;
            if (body == nullptr || !DLNoteIsVisible(note, run.track, false, false)) continue;
            // The drum track takes just the drum notes and the layer tracks just the others, so no
            // note is written to both.
            if (drums != IsDrumNote(run, body, LayerOf(body))) continue;
            if (!drums && LayerOf(body) != layerId) continue;
            float end = note->placementEnd;
            int32_t drumKey = 0;
            if (drums) {
                // The test receives the address of end, so the key choice and the frame range
                // below use whatever end it leaves there.
                if ((body->flags & kNoteDataPercussion) != 0 && !IsExportedPercussionHit(note, run.track, &end)) continue;
                drumKey = DrumKeyForLayerName(LayerOf(body), run.track, end - note->placementStart);
                if (drumKey == 0) continue;
            }
            int32_t startFrame = 0;
            int32_t endFrame = 0;
            if (expressive) {
                NoteFrameRange(note, 0, &startFrame, &endFrame, false, run.track);
            } else {
                startFrame = DLTimeToFrame(run.track, note->placementStart);
                endFrame = DLTimeToFrame(run.track, end);
            }
            // Recorded before the start test, so a note that is still to come also counts and
            // keeps the walk going through a silence.
            if (firstActive < 0 && endFrame >= f) firstActive = position;
            if (startFrame > f) break;
            if (endFrame < f) continue;
            if (endFrame <= startFrame) endFrame = startFrame + 1;
            // A null set exports all notes; otherwise only the notes of the set pass.
            if (run.set != nullptr && !NoteSetContains(run.set, order.indexes[p], -1, nullptr, 0)) continue;

            ActiveNoteSlot* slot = slotOf(position);
            if (slot == nullptr) {
                // Position -1 finds a free slot. Rendering, level and key are worked out once,
                // when the walk first reaches the note, and then hold until the slot is released.
                slot = slotOf(-1);
                if (slot == nullptr) continue;
                slot->position = position;
                slot->endFrame = endFrame;
                slot->originFrame = DLTimeToFrame(run.track, note->placementStart);
                if (FepRenderNote(const_cast<DLNoteData*>(body), &slot->rendered, note, run.track, kRenderModeWindow,
                                  0.0f, nullptr, 0, 0.0f, -1.0f) == 0 ||
                    slot->rendered == nullptr) {
                    // The slot is given back at once, so a note that failed to render is tried
                    // again on the next frame.
                    releaseSlot(*slot);
                    continue;
                }
                if (drums && (body->flags & kNoteDataPercussion) != 0) {
                    slot->level = NoteGroupPeakLevel(slot->rendered, note->groupId, run.track);
                } else {
                    slot->level = NoteDataMeanValue(slot->rendered, -1, -1, nullptr, 0.0f);
                }
                slot->level *= DLNoteMixGain(body, run.track, 0.0f);
                if (drums) {
                    slot->key = static_cast<uint8_t>(drumKey);
                } else {
                    // Adding a half before the cast rounds to the nearest key: 60.6 becomes 61 and
                    // 60.4 becomes 60.
                    const float pitch = NoteDataPitchStatistics(slot->rendered, 1, -1, -1, false, run.track) + 0.5f;
                    slot->key = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(pitch), 0, 127));
                }
            }
            // A note whose level or mix gain is zero gets no events, though it keeps its slot
            // until its end.
            if (slot->level <= 0.0f) continue;
            const uint8_t key = slot->key;
            KeyNoteState& state = keys[key];
            // Only the note that holds the key may release it. The cleared state lets a later note
            // on the same key start in this very frame: if one ends and the next begins at frame
            // 300, the note-off is written before the note-on at the same tick.
            if (endFrame == f && state.position == position) {
                state = KeyNoteState{};
                out.Event(tick, static_cast<uint8_t>(0x80 | channel), key, 0);
                if (bendOwner == position) bendOwner = -1;
            }
            // A note already under way that does not hold its key is treated as starting now. This
            // covers a note begun before the range, such as one from frame 480 in a range from
            // 500, and a note that had to wait for its key.
            if (f > startFrame && f < endFrame && state.position != position) startFrame = f;
            if (startFrame == f && state.count == 0) {
                float velocityLevel = slot->level;
                if (expressive) {
                    velocityLevel = LevelAtFrame(*slot, f);
                    // The channel is still bent for another note. If nobody owns the bend, or the
                    // new note is louder than the owner, it takes over and the bend is centred
                    // before its note-on; a quieter note starts with the owner's bend in force.
                    if (lastBend != kBendCentre) {
                        const ActiveNoteSlot* owner = bendOwner >= 0 ? slotOf(bendOwner) : nullptr;
                        if (bendOwner < 0 || velocityLevel > (owner != nullptr ? LevelAtFrame(*owner, f) : 0.0f)) {
                            bendOwner = position;
                            out.Event(tick, static_cast<uint8_t>(0xE0 | channel), 0x00, 0x40);
                            lastBend = kBendCentre;
                        }
                    }
                }
                out.Event(tick, static_cast<uint8_t>(0x90 | channel), key,
                          static_cast<uint8_t>(MidiVelocityFromLevel(velocityLevel)));
                state = KeyNoteState{};
                state.position = position;
                state.pressureFrame = f;
                state.count = 1;
            }
            // What follows is only for the expressive variant and for the note that holds the key,
            // since pressure is addressed by key.
            if (!expressive || f < startFrame || f >= endFrame || state.position != position) continue;
            // On the note-on frame pressureFrame already equals f, but lastPressure is still 0, so
            // the first pressure goes out with the note. Later values are written only when they
            // change.
            if (state.pressureFrame != f || state.lastPressure == 0) {
                state.pressureFrame = f;
                const auto pressure = static_cast<uint32_t>(MidiVelocityFromLevel(LevelAtFrame(*slot, f)));
                if (state.lastPressure == 0 || pressure != state.lastPressure) {
                    out.Event(tick, static_cast<uint8_t>(0xA0 | channel), key, static_cast<uint8_t>(pressure));
                    state.lastPressure = pressure;
                }
            }
            // A free bend goes to the first sounding note in start order that gets here.
            if (bendOwner < 0) bendOwner = position;
            if (bendOwner != position) continue;
            const float frequency = FrequencyAtFrame(*slot, f);
            // No pitch at this frame: the last bend stays in force.
            if (frequency == 0.0f) continue;
            const auto pitch = static_cast<float>(DLFrequencyToPitch(frequency, kReferencePitch));
            // The comparison is with the last pitch written, not with the last frame, so a slow
            // drift adds up until it counts: after 60.00, 60.04 is skipped and 60.06 is written.
            if (state.lastPitch != 0.0f && std::fabs(pitch - state.lastPitch) <= kBendPitchTolerance) continue;
            // Moved to the range 0 to 16383 and split into 7-bit halves, low half first: 10192
            // becomes 80 and 79.
            const auto bend = static_cast<uint32_t>(BendFor(key, frequency) + static_cast<int32_t>(kBendCentre));
            out.Event(tick, static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(bend & 0x7F),
                      static_cast<uint8_t>(bend >> 7));
            lastBend = bend;
            state.lastPitch = pitch;
        }
        // Done after the scan, because a note-off or a comparison with the bend owner in this
        // frame may still need the slot.
        for (ActiveNoteSlot& s : slots) {
            if (s.position >= 0 && s.endFrame <= f) releaseSlot(s);
        }
        // No note of this track is sounding or still to come, so the remaining frames can be
        // skipped.
        if (firstActive < 0) break;
        firstPosition = static_cast<uint32_t>(firstActive);
    }
    for (ActiveNoteSlot& s : slots) {
        if (s.position >= 0) releaseSlot(s);
    }
    if (result == WalkResult::kCancelled) return result;
    const uint32_t endTick =
        SecondsToMidiTicks(run.track, static_cast<float>(run.endFrame * run.step), run.rangeStart);
    // Keys still held get their note-off at the end of the range. The later of the two ticks is
    // used so that the delta cannot become negative.
    for (uint32_t k = 0; k < 128; ++k) {
        if (keys[k].count != 0) out.Event(std::max(endTick, out.last()), static_cast<uint8_t>(0x80 | channel),
                                          static_cast<uint8_t>(k), 0);
    }
    return result;
}

// Overwrites four bytes, highest first as MIDI files require, and returns to the old position so
// that writing can go on: 300 is stored as 00 00 01 2C.
bool WriteU32At(std::FILE* file, long at, uint32_t value) {
    const long here = std::ftell(file);
    const uint8_t bytes[] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                             static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return here >= 0 && std::fseek(file, at, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, file) == 4 &&
           std::fseek(file, here, SEEK_SET) == 0;
}

// Writes one note track: chunk, header events, the frame walk and the end, then patches its length.
// False on a cancel or a write error.
bool WriteNoteTrack(std::FILE* file, const ExportRun& run, uint8_t channel, uint16_t layerId, bool drums,
                    uint32_t trackNumber) {
    const uint8_t chunk[] = {'M', 'T', 'r', 'k', 0, 0, 0, 0};
    if (std::fwrite(chunk, 1, sizeof chunk, file) != sizeof chunk) return false;
    // The chunk's length is not known yet; its four zero bytes are filled in once the track is
    // complete.
    const long lengthAt = std::ftell(file) - 4;
    const char16_t* name = drums ? nullptr : DLLayerNameById(layerId, run.track);
    if (!WriteMidiTrackHeaderEvents(file, channel, name, drums)) return false;
    EventWriter out(file);
    if (WalkTrack(run, out, channel, layerId, drums, trackNumber) == WalkResult::kCancelled) return false;
    const uint8_t endOfTrack[] = {0x01, 0xFF, 0x2F, 0x00};
    if (!out.ok() || std::fwrite(endOfTrack, 1, 4, file) != 4) return false;
    const long after = std::ftell(file);
    // The length leaves out the chunk's own eight-byte head. With the length field at 104 and the
    // end at 208 it is 208 - 104 - 4 = 100.
    return after > lengthAt && WriteU32At(file, lengthAt, static_cast<uint32_t>(after - lengthAt - 4));
}

}  // namespace

// Returns 1 only when the finished file has taken the place of path. It is built under a temporary
// name, so a cancel or a write error leaves an existing file at path as it was.
int32_t ExportMidiFile(const char16_t* path, uint32_t variant, const NoteSet* set, int32_t track, float start,
                       float end) {
    if (path == nullptr || track < 0 || track >= static_cast<int32_t>(DLNumTracks)) return 0;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0;
    DLTrackTables* tables = DLTrackTablesOf(record);

    // A start or end of -1 means the track's own limit; a start before the track's start time is
    // moved up to it.
    if (start == -1.0f) start = 0.0f;
    if (start < record->startTime) start = record->startTime;
    if (end == -1.0f) end = static_cast<float>(DLTrackDuration(track));
    ExportRun run{};
    run.track = track;
    run.record = record;
    run.set = set;
    run.step = record->timeStep;
    run.firstFrame = DLTimeToFrame(track, start);
    // At least one frame long, which also keeps the progress division in WalkTrack from dividing
    // by zero.
    run.endFrame = std::max(DLTimeToFrame(track, end), run.firstFrame + 1);
    // Taken back from the frame number, so that the first frame falls exactly on the start of the
    // tick count.
    run.rangeStart = static_cast<float>(run.firstFrame * run.step);
    run.expressive = variant == kMidiExportExpressive;

    // Channels: the sounding layers in layer order, drum layers sharing the drum track.
    uint16_t channelLayer[16] = {};
    bool channelGiven[16] = {};
    uint32_t entries = 0;
    uint32_t nextChannel = 0;
    uint32_t given = 0;
    const DLNoteList& list = record->noteLists[0];
    // One flag for each possible 16-bit layer id. They are filled before the mute test of the next
    // loop, so muted drum layers are marked too.
    run.drumLayers.assign(65536, false);
    for (uint32_t i = 0; tables != nullptr && i < record->layerCount; ++i) {
        const uint16_t id = tables->layers[i].id;
        if (DrumKeyForLayerName(id, track, 0.0f) != 0) run.drumLayers[id] = true;
    }
    for (uint32_t i = 0; tables != nullptr && i < record->layerCount && entries < kMaxChannelEntries; ++i) {
        const uint16_t id = tables->layers[i].id;
        if (DLLayerIsMuted(id, track)) continue;
        const bool drumLayer = DrumKeyForLayerName(id, track, 0.0f) != 0;
        bool eligible = false;
        // A layer earns a channel only if at least one visible note of it would go to its track,
        // so empty layers use none up.
        for (uint32_t n = 0; n < list.count && !eligible; ++n) {
            const DLNote* note = &list.notes[n];
            const DLNoteData* body = note->part.body;
            if (body == nullptr || LayerOf(body) != id || !DLNoteIsVisible(note, track, false, false)) continue;
            if (drumLayer) {
                eligible = (body->flags & kNoteDataPercussion) == 0 || IsExportedPercussionHit(note, track, nullptr);
            } else {
                eligible = !IsPercussive(body);
            }
        }
        if (!eligible) continue;
        // Drum layers take no channel of their own; one is enough to ask for the shared drum
        // track.
        if (drumLayer) {
            run.drum = 1;
            continue;
        }
        ++entries;
        // Layers beyond the fifteenth get no channel and are left out of the file. The step after
        // channel 8 goes to 10, past the drum channel.
        if (given < kMaxLayerChannels) {
            channelGiven[nextChannel] = true;
            channelLayer[nextChannel] = id;
            ++given;
            nextChannel = nextChannel + 1 == kMidiDrumChannel ? kMidiDrumChannel + 1 : nextChannel + 1;
        }
    }
    run.channelCounter = nextChannel;

    const std::u16string temporary = std::u16string(path) + u".tmp";
    std::FILE* file = OpenFile(temporary.c_str(), kFileModeWrite, true, 0);
    if (file == nullptr) return 0;
    const bool progress = end - start > 5.0f;
    if (progress) {
        char16_t text[256] = {};
        LoadString(0, "MGS_DLcreatingMIDI", text, 256);
        BeginProgress(text, 0, 0, 0, false, -1);
        SetProgress(0, nullptr, false);
    }

    // If no bars are found all three stay 0 and the tempo track gets an empty bar range. endBar is
    // exclusive and held to the track's bar count.
    uint32_t firstBar = 0;
    uint32_t lastBar = 0;
    uint32_t endBar = 0;
    if (BarRangeFromSelection(track, &firstBar, &lastBar, static_cast<float>(run.firstFrame * run.step),
                              static_cast<float>(run.endFrame * run.step))) {
        endBar = std::min(record->barCount, lastBar + 1);
    }
    // The header states the number of tracks in advance: the tempo track, one for each channel
    // given and perhaps the drums. The loop below must write exactly that many.
    bool ok = WriteMidiFileHeader(file, static_cast<uint16_t>(1 + given + run.drum)) &&
              WriteMidiTempoTrack(file, track, firstBar, std::max(firstBar, endBar));
    // Track number n stands for channel n - 1, so drums need the loop to reach 10. Two layers with
    // drums write tracks 1, 2 and 10, and the numbers between are skipped because their channels
    // were not given.
    const uint32_t lastTrack = run.drum != 0 ? std::max<uint32_t>(nextChannel, 10) : nextChannel;
    for (uint32_t n = 1; ok && n <= lastTrack; ++n) {
        if (n == 10) {
            if (run.drum != 0) ok = WriteNoteTrack(file, run, kMidiDrumChannel, 0, true, n);
        } else if (channelGiven[n - 1]) {
            ok = WriteNoteTrack(file, run, static_cast<uint8_t>(n - 1), channelLayer[n - 1], false, n);
        }
    }
    // The calls stand before ok in both conditions, so the file is flushed and closed after an
    // error as well, and a late write error still fails the export.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (progress) EndProgress();
    // RenameFile reports success with a null result. On any failure the temporary file is removed.
    if (ok && RenameFile(temporary.c_str(), path) == nullptr) return 1;
    DeleteFileChecked(temporary.c_str());
    return 0;
}
