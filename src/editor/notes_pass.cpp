// The notes pass (see notes_pass.h): finds the notes of the current track in view and calls DrawNote
// for each, in the order that paints layers and percussion over each other the right way. Main thread,
// inside the frame; the caller holds NoteImageCacheMutex.
#include "editor/notes_pass.h"

#include <cmath>
#include <cstdlib>

#include "document/note_data.h"
#include "document/note_layer_lock.h"
#include "document/note_record.h"
#include "document/note_visibility.h"
#include "document/track_table.h"
#include "editor/clip_ticks.h"
#include "editor/note_drawing.h"
#include "editor/note_highlights.h"
#include "editor/note_image_cache.h"
#include "editor/straight_notes_view.h"
#include "recognition/layer_display.h"

int32_t NoteVertexReserve = 0;
int32_t PanelVertexReserve = 0;
uint32_t DrawnNoteCount = 0;
float* ColumnLevels = nullptr;

namespace {

constexpr int32_t kVerticesPerColumn = 8;
constexpr uint16_t kNoLayerId = 0xFFFF;

int32_t ColumnLevelCapacity = 0;

// Grows the level buffer to width columns and zeroes it; false when memory fails (no levels then).
bool ResetColumnLevels(int32_t width) {
    if (width <= 0) return ColumnLevels != nullptr;
    if (width > ColumnLevelCapacity) {
        auto* grown = static_cast<float*>(std::realloc(ColumnLevels, static_cast<size_t>(width) * sizeof(float)));
        if (grown == nullptr) return false;
        ColumnLevels = grown;
        ColumnLevelCapacity = width;
    }
    for (int32_t i = 0; i < ColumnLevelCapacity; ++i) ColumnLevels[i] = 0.0f;
    return true;
}

uint16_t BodyLayerId(const DLNoteData* body) {
    if (body == nullptr) return 0;
    const uint16_t id = body->layerBlock[0].layerId;
    return id == kNoLayerId ? 0 : id;
}

// Whether the track has a layer with the id.
bool TrackHasLayer(const DLTrack& track, uint16_t id) {
    for (uint32_t i = 0; i < track.layerCount; ++i) {
        if (track.tables->layers[i].id == id) return true;
    }
    return false;
}

// While the current track plays, a harmonic note under the playing position lights its key in its
// layer's colour.
void LightKey(const NotesPassArgs& args, const DLNote& note, bool percussion) {
    if (args.keyTable == nullptr || !args.currentTrackPlaying || percussion || note.part.body == nullptr) return;
    const float t = args.playbackTime;
    if (!(t >= note.placementStart && t < note.placementEnd)) return;
    // Interim: the pitch effects do not move the lit key yet; the note's own pitch is used.
    const long pitch = std::lround(note.part.pitch);
    if (pitch < 0 || pitch > 127) return;
    const RGBColor colour = NoteBodyLayerColour(note.part.body);
    if (colour.red == 0 && colour.green == 0 && colour.blue == 0) return;
    AddColourToPitch(&args.keyTable[pitch], colour);
}

// Whether a hidden harmonic note is still drawn: while its image carries a removal item. An image
// without one gets one now, so that the note goes about 0.1 s later instead of at once; a note without
// an image is not drawn.
bool FadingOut(DLNote* note) {
    NoteImageCacheEntry* entry = NoteImageCacheFind(note, 1);
    if (entry == nullptr) return false;
    for (uint32_t h = 0; h < entry->highlightCount; ++h) {
        if (entry->highlights[h]->kind == 1) return true;
    }
    return NoteImageExpireSoon(note, 0, false);
}

}  // namespace

void DrawNotes(const NotesPassArgs& args, int32_t firstIndex[2], int32_t lastIndex[2]) {
    firstIndex[0] = firstIndex[1] = -1;
    lastIndex[0] = lastIndex[1] = -1;
    const int32_t width = args.viewRect.right - args.viewRect.left;
    // Interim: no side panel counts towards the reserve yet.
    PanelVertexReserve = 0;
    NoteVertexReserve = PanelVertexReserve + kVerticesPerColumn * (width > 0 ? width : 0);
    const bool levels = ResetColumnLevels(width);
    DrawnNoteCount = 0;
    NoteImageCacheRunDeferredClear();
    if (DLCurrentTrack < 0 || DLCurrentTrack >= static_cast<int32_t>(kMaxTracks)) {
        firstIndex[0] = firstIndex[1] = 0;
        return;
    }
    DLTrack& track = DLTracks[DLCurrentTrack];
    DLNoteList& list = track.noteLists[0];

    // Interim: the appended run of a recording, the fepping task's unsorted additions and the drags that
    // move notes out of order are not known; one run, ended by the first note after the view.
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        if (note.placementEnd < args.viewStart) continue;
        if (note.placementStart > args.viewEnd) break;
        if (firstIndex[0] < 0) firstIndex[0] = static_cast<int32_t>(i);
        lastIndex[0] = static_cast<int32_t>(i);
    }
    if (firstIndex[0] < 0) firstIndex[0] = 0;
    if (firstIndex[1] < 0) firstIndex[1] = 0;

    NoteDrawArgs draw{};
    draw.pixelsPerSecond = args.pixelsPerSecond;
    draw.axis = args.axis;
    draw.vertexCount = args.vertexCount;
    draw.viewRect = args.viewRect;
    draw.originX = args.originX;
    draw.panelLeft = args.panelLeft;
    draw.firstPass = args.firstPass;
    draw.t100 = args.t100;
    draw.preview = args.preview;
    draw.currentTrackPlaying = args.currentTrackPlaying;
    draw.playbackTime = args.playbackTime;
    draw.columnLevels = levels && !args.firstPass ? ColumnLevels : nullptr;

    // Harmonic notes then percussion; in the drawing call, layer by layer from the last to the first so
    // that the first layer lies on top. Straight notes and the preparation call take one unfiltered pass.
    const bool layered = !args.firstPass && !StraightNotesActive() && track.tables != nullptr && track.layerCount > 0;
    const int32_t kinds = StraightNotesActive() ? 1 : 2;
    const int32_t passes = layered ? static_cast<int32_t>(track.layerCount) : 1;
    // Interim: ghosts of dragged notes and the harmonic-transfer sub-pass are not drawn yet.
    for (int32_t kind = 0; kind < kinds; ++kind) {
        for (int32_t pass = passes - 1; pass >= 0; --pass) {
            const DLLayer* layer = layered ? &track.tables->layers[pass] : nullptr;
            for (int32_t i = firstIndex[0]; i <= lastIndex[0]; ++i) {
                DLNote* note = &list.notes[i];
                const DLNoteData* body = note->part.body;
                if (body != nullptr && body->harmonicCount == 0) continue;
                const bool percussion = body != nullptr && NoteDataIsPercussion(body);
                if (kinds == 2 && percussion != (kind == 1)) continue;
                // A note whose layer the track lacks is drawn with the first layer, on top.
                if (layer != nullptr && BodyLayerId(body) != layer->id &&
                    (pass != 0 || TrackHasLayer(track, BodyLayerId(body)))) {
                    continue;
                }
                if (!DLNoteIsVisible(note, DLCurrentTrack, true, false) && (percussion || !FadingOut(note))) {
                    continue;
                }
                draw.note = note;
                draw.lockedLook = NoteIsOnLockedLayer(note, DLCurrentTrack, 0);
                draw.selectedLook = !args.firstPass && (note->flags & kNoteSelectedMark) != 0;
                draw.playedLook = args.currentTrackPlaying && draw.selectedLook;
                // Interim: the hover mark of the pointer is not read; no note is drawn hovered.
                draw.hoverLook = false;
                draw.lineWidth = layer != nullptr ? static_cast<uint32_t>(layer->size) : 0;
                draw.layerDisplayFlags = layer != nullptr ? static_cast<uint32_t>(layer->option) : 0;
                if (!args.firstPass) LightKey(args, *note, percussion);
                DrawNote(draw);
            }
        }
    }
    // Interim: the note-group frames, the unpitched strips, the temporal effects and the chord track are
    // not drawn yet.
    if (!args.firstPass) {
        DrawClipTicks(args.vertexCount, args.viewRect.bottom - args.viewRect.top, args.viewRect,
                      levels ? ColumnLevels : nullptr);
    }
}
