// The notes pass (see notes_pass.h): finds the notes of the current track in view and calls DrawNote
// for each, ghosts first, in the order that paints layers and percussion over each other the right way;
// then the unpitched strips and the clip ticks. Main thread, inside the frame; the caller holds
// NoteImageCacheMutex.
#include "editor/notes/notes_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/analysis/input_activity.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "document/notes/note_data.h"
#include "document/notes/note_edit_copies.h"
#include "document/notes/note_group_display.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/selection/selection_queries.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_bin_width.h"
#include "document/tracks/track_table.h"
#include "editor/view/chord_track.h"
#include "editor/drag/clip_ticks.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "editor/notes/note_drawing.h"
#include "editor/notes/note_group_frames.h"
#include "editor/notes/note_highlights.h"
#include "editor/drag/note_drag_snapshots.h"
#include "editor/notes/note_image_cache.h"
#include "document/notes/note_image_cache_lock.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/notes/percussion_group_lift.h"
#include "editor/view/pitch_column_cache.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/straight_notes_view.h"
#include "editor/effects/temporal_effect_drawing.h"
#include "editor/notes/unpitched_strip_drawing.h"
#include "editor/notes/unpitched_strips.h"
#include "gui/toolkit/panel_records.h"
#include "recognition/layer_display.h"
#include "render/effects/effected_note_previews.h"
#include "document/tracks/layer_operations.h"

int32_t NoteVertexReserve = 0;
int32_t PanelVertexReserve = 0;
uint32_t DrawnNoteCount = 0;
float* ColumnLevels = nullptr;
uint8_t UnpitchedStripsShown = 0;
float NoteFlashKey = -1.0f;
int32_t NoteFlashPitch = -1;
int32_t UnpitchedStripVertexBudget = 0;

namespace {

// The note flags the group ticks set afresh each frame: the fold animation's fade, hidden by a folded
// group, member of an open group.
constexpr uint32_t kGroupTickNoteMarks = kNoteOpensGroup | kNoteHidden | kNoteInOpenGroup;

constexpr int32_t kVerticesPerColumn = 8;
constexpr int32_t kVerticesPerPanel = 400;
constexpr int32_t kSelectionWaitMs = 10;
constexpr uint16_t kNoLayerId = 0xFFFF;
constexpr int32_t kGhostMinimumFrames = 2;

int32_t ColumnLevelCapacity = 0;

// The side panels placed in the docking slots of the four sides.
int32_t PlacedSidePanels() {
    int32_t count = 0;
    for (uint32_t side = 1; side < 5; ++side) {
        for (const DockSlot& slot : DockSlots[side]) count += slot.placedCount;
    }
    return count;
}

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

// While the current track plays (and, for a preview, only for ghosts, selected notes or an unknown
// source), a harmonic note under the playing position lights the key of its sounding pitch in its
// layer's colour.
void LightKey(const NotesPassArgs& args, const NoteSet* source, const DLNote& note, const DLNoteData* body,
              bool ghostOrSelected) {
    if (args.keyTable == nullptr || !args.currentTrackPlaying || body == nullptr || NoteDataIsPercussion(body)) return;
    if (!(ghostOrSelected || source == nullptr || !args.preview)) return;
    const float t = args.playbackTime;
    if (!(t >= note.placementStart && t < note.placementEnd)) return;
    NoteFlashKey = t;
    NoteFlashPitch = DLNoteMidiPitchWithEffects(&note, DLCurrentTrack);
    const RGBColor colour = NoteBodyLayerColour(body);
    if (colour.red == 0 && colour.green == 0 && colour.blue == 0) return;
    AddColourToPitch(&args.keyTable[NoteFlashPitch], colour);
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

// Where the appended run of the current track starts: the first note a running live recording appended
// to it (the list's count while none has come yet); -1 when no recording appends to this track.
int32_t AppendedRunStart(uint32_t noteCount) {
    if (InputRecordingFirstNote < 0 || InputLayerTrack != DLCurrentTrack) return -1;
    return static_cast<int32_t>(std::min(static_cast<uint32_t>(InputRecordingFirstNote), noteCount));
}

}  // namespace

void DrawNotes(const NotesPassArgs& args, int32_t firstIndex[2], int32_t lastIndex[2]) {
    firstIndex[0] = firstIndex[1] = -1;
    lastIndex[0] = lastIndex[1] = -1;
    const int32_t width = args.viewRect.right - args.viewRect.left;
    const bool unpitched = EditMode == kEditModeUnpitched;
    const bool straight = StraightNotesActive();
    const bool transfer1 = HarmonicTransferMode1Active();
    const bool transfer2 = HarmonicTransferMode2Active();
    UnpitchedStripsShown = unpitched ? 1 : 0;
    PitchColumnCacheFollowAxis(args.axis);
    if (unpitched && !args.firstPass) ResetUnpitchedStrips(width);
    PanelVertexReserve = kVerticesPerPanel * PlacedSidePanels();
    const bool validTrack = DLCurrentTrack >= 0 && DLCurrentTrack < static_cast<int32_t>(kMaxTracks);
    UnpitchedStripVertexBudget =
        unpitched && validTrack ? UnpitchedStripBudget(DLTrackBinWidth(DLCurrentTrack), UnpitchedStrips.columnCount) : 0;
    NoteVertexReserve = PanelVertexReserve + UnpitchedStripVertexBudget + kVerticesPerColumn * (width > 0 ? width : 0);
    const bool levels = ResetColumnLevels(width);
    DrawnNoteCount = 0;
    NoteImageCacheRunDeferredClear();
    PercussionGroupLiftsReset();
    if (!validTrack) {
        firstIndex[0] = firstIndex[1] = 0;
        return;
    }
    DLTrack& track = DLTracks[DLCurrentTrack];
    DLNoteList& list = track.noteLists[0];

    // The notes a running live recording appends to this track follow the sorted notes in the order they
    // came: they are run 1, from appendedFrom on (-1: no such run), and the sorted notes are run 0.
    const int32_t appendedFrom = AppendedRunStart(list.count);
    const uint32_t sortedEnd = appendedFrom >= 0 ? static_cast<uint32_t>(appendedFrom) : list.count;
    // The walk ends at the first note after the view (or jumps to the appended run), except while notes
    // are resized or moved out of their order: then every note is looked at.
    const bool walkOn = FeppingInProgress || DragAction == kDragNoteStart || DragAction == kDragNoteEnd ||
                        (DragAction == kDragMoveNotes && SortedDuringDrag == 0);
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        const int32_t run = i >= sortedEnd ? 1 : 0;
        if (note.placementEnd < args.viewStart) continue;
        if (note.placementStart > args.viewEnd) {
            if (walkOn) continue;
            if (run == 1 || appendedFrom < 0) break;
            i = sortedEnd - 1;
            continue;
        }
        // The group marks of a note in view are set again by this frame's group ticks.
        note.flags &= ~kGroupTickNoteMarks;
        if (firstIndex[run] < 0) firstIndex[run] = static_cast<int32_t>(i);
        lastIndex[run] = static_cast<int32_t>(i);
    }
    if (firstIndex[0] < 0) firstIndex[0] = 0;
    if (firstIndex[1] < 0) firstIndex[1] = 0;
    // While live input is recorded into the track, an appended note whose analysed end the playback has
    // passed is no longer drawn.
    const bool liveRecording = appendedFrom >= 0 && InputRecordingInProgress;
    // The note groups' ticks (not in edit mode 64): the boxes are recomputed in the preparation call; the
    // fold animation marks its notes in both calls; the drawing call marks the open groups' notes and
    // the hovered group, then draws the groups' boxes under the notes.
    if (!unpitched) {
        if (args.firstPass) NoteGroupsRecompute(DLCurrentTrack);
        NoteGroupsUpdateFolding(args.t100, DLCurrentTrack);
        if (!args.firstPass) {
            NoteGroupsMarkUnboxed(DLCurrentTrack);
            NoteGroupsUpdateHover();
            DrawNoteGroupFrames(args.vertexCount, 1, args.viewRect.bottom - args.viewRect.top, args.axis.height,
                                args.viewRect, static_cast<int32_t>(args.t100), args.pixelsPerSecond);
        }
    }

    const bool currentSelected = HoverNote >= 0 && NoteIsSelected(HoverNote, nullptr);
    const bool ghostDrag = DragAction == kDragMoveNotes || DragAction == kDragNoteStart ||
                           DragAction == kDragNoteEnd || DragAction == kDragDrawPitch || transfer1;
    const uint32_t selectedCount = NoteSelectionSet != nullptr ? NoteSelectionSet->count : 0;
    int32_t ghosts = ghostDrag ? static_cast<int32_t>(std::min<size_t>(
                                     {selectedCount, DragOriginalNotes.size(), DragBodySnapshots.size()}))
                               : 0;
    if (HasTimeSelectionOnly() || !(currentSelected || transfer1)) ghosts = 0;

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
    // The playing source: the caller's, else a copy of the playing set's head taken under the selection
    // lock (10 ms at most; without the lock the source counts as unknown).
    NoteSet source{};
    draw.playingSource = args.playingSource;
    if (draw.playingSource == nullptr && args.currentTrackPlaying) {
        MutexGuard selection(&SelectionMutex, kSelectionWaitMs);
        if (selection.IsHeld() && PlayingNoteSet != nullptr) {
            source = *PlayingNoteSet;
            source.indexes = nullptr;
            source.next = nullptr;
            draw.playingSource = &source;
        }
    }
    draw.playAll = args.playAll;
    const double shortestDrum = 0.9 / args.pixelsPerSecond;
    const bool timeRangeOnly = HasTimeSelectionOnly();

    // The ghosts of a move or resize drag: where the selected notes were when the drag began, drawn
    // selected and lit, under the moved notes.
    const auto drawGhosts = [&]() {
        draw.layerHasImages = false;
        for (int32_t g = 0; g < ghosts; ++g) {
            DLNote* note = &DragOriginalNotes[static_cast<size_t>(g)];
            const DLNoteData* body = DragBodySnapshots[static_cast<size_t>(g)];
            if (body == nullptr || NoteDataFrameCount(body) <= kGhostMinimumFrames) continue;
            if (note->end < args.viewStart) continue;
            draw.note = note;
            draw.ghostBody = body;
            draw.selectedLook = true;
            draw.playedLook = true;
            draw.hoverLook = !unpitched;
            draw.lockedLook = false;
            draw.lineWidth = 0;
            draw.layerDisplayFlags = 0;
            draw.htSubPass = false;
            draw.editCopy = false;
            draw.columnLevels = nullptr;
            LightKey(args, draw.playingSource, *note, body, true);
            DrawNote(draw);
        }
        draw.ghostBody = nullptr;
    };

    // One walk over the notes in view for sub-pass h.
    const auto drawReal = [&](int32_t h) {
        const bool layered = !args.firstPass && !straight && !unpitched && track.tables != nullptr && track.layerCount > 0;
        const int32_t kinds = straight ? 1 : 2;
        const int32_t passes = layered ? static_cast<int32_t>(track.layerCount) : 1;
        for (int32_t kind = 0; kind < kinds; ++kind) {
            for (int32_t pass = passes - 1; pass >= 0; --pass) {
                const DLLayer* layer = layered ? &track.tables->layers[pass] : nullptr;
                draw.layerHasImages = layer != nullptr && kind == 1 && LayerHasNoteImages(layer->id);
                for (int32_t run = 0; run < (appendedFrom >= 0 ? 2 : 1); ++run) {
                    for (int32_t i = firstIndex[run]; i <= lastIndex[run]; ++i) {
                        DLNote* note = &list.notes[i];
                        if (run == 1 && liveRecording && note->sourceEnd < args.playbackTime) continue;
                        const DLNoteData* body = note->part.body;
                        if (body != nullptr && body->harmonicCount == 0) continue;
                        const bool percussion = body != nullptr && NoteDataIsPercussion(body);
                        if (kinds == 2 && percussion != (kind == 1)) continue;
                        // A note whose layer the track lacks is drawn with the first layer, on top.
                        if (layer != nullptr && BodyLayerId(body) != layer->id &&
                            (pass != 0 || TrackHasLayer(track, BodyLayerId(body)))) {
                            continue;
                        }
                        if (run == 0 && !DLNoteIsVisible(note, DLCurrentTrack, true, false) &&
                            (percussion || !FadingOut(note))) {
                            continue;
                        }
                        if (h == 1 && (!percussion || (unpitched && note->placementEnd - note->placementStart < shortestDrum))) {
                            continue;
                        }
                        if (h == 0 && unpitched && percussion) continue;
                        draw.note = note;
                        draw.lockedLook = NoteIsOnLockedLayer(note, DLCurrentTrack, 0) || (unpitched && h == 0);
                        const bool selected = !args.firstPass && (note->flags & kNoteSelectedMark) != 0;
                        draw.selectedLook = selected && !timeRangeOnly;
                        draw.playedLook = args.currentTrackPlaying && (selected || draw.playingSource == nullptr);
                        const bool current = i == HoverNote;
                        const bool partner = EditMode == kEditModeJoin && HoverNeighbour != 0 && i == HoverNeighbourNote;
                        bool hover = false;
                        if (!unpitched && current) hover = EditMode != kEditModeJoin || HoverNeighbour != 0;
                        if (!unpitched && partner) hover = true;
                        draw.hoverLook = hover;
                        const DLLayer* source = layer;
                        if (source == nullptr) source = DLLayerById(BodyLayerId(body), DLCurrentTrack);
                        draw.lineWidth = source != nullptr ? static_cast<uint32_t>(source->size) : 0;
                        draw.layerDisplayFlags = source != nullptr ? static_cast<uint32_t>(source->option) : 0;
                        draw.htSubPass = h == 1 && !unpitched;
                        draw.editCopy = NoteEditCopies != nullptr && NoteEditCopyExists(kEveryFepId, note) != 0;
                        draw.columnLevels = levels && !args.firstPass && h == 0 ? ColumnLevels : nullptr;
                        if (!args.firstPass && h == 0) LightKey(args, draw.playingSource, *note, body, selected);
                        DrawNote(draw);
                    }
                }
            }
        }
    };

    if (args.firstPass) {
        drawReal(0);
        return;
    }
    // Sub-passes: outside edit mode 64 the harmonic-transfer sub-pass (percussion only) comes first, and
    // only while transfer mode 2 shows detailed notes; in edit mode 64 the dimmed harmonic notes come
    // first, then the percussion notes into the strips.
    const int32_t order[2] = {unpitched ? 0 : 1, unpitched ? 1 : 0};
    for (const int32_t h : order) {
        if (!unpitched && h == 1 && !(transfer2 && !straight)) continue;
        if (h == 0 && !transfer1) drawGhosts();
        drawReal(h);
        if (h == 0 && transfer1) drawGhosts();
    }
    if (unpitched) {
        DrawUnpitchedStrips(args.vertexCount, args.viewRect, args.originX, args.preview, args.currentTrackPlaying,
                            draw.playingSource, args.playbackTime);
    }
    // The groups' labels follow this pass (the frame step draws their stages 3 and 4).
    DrawChordTrack(args.vertexCount, 1, args.viewRect.bottom - args.viewRect.top, args.axis.height, args.viewRect,
                   args.viewRect, firstIndex[0], lastIndex[0], args.pixelsPerSecond, args.viewStart, args.viewEnd);
    DrawClipTicks(args.vertexCount, args.viewRect.bottom - args.viewRect.top, args.viewRect,
                  levels ? ColumnLevels : nullptr);
    // The temporal effect boxes over the notes, then their labels counted and queued.
    const Rect32 pitchArea{args.viewRect.top, args.viewRect.left, args.viewRect.bottom, args.panelLeft};
    const int32_t areaHeight = args.viewRect.bottom - args.viewRect.top;
    for (const int32_t effectPass : {1, 3, 4}) {
        DrawTemporalEffects(args.vertexCount, effectPass, areaHeight, args.axis.height, args.viewRect, pitchArea,
                            firstIndex[0], lastIndex[0], args.pixelsPerSecond);
    }
}

bool RefreshSelectionNoteImages() {
    if (WaitForMutex(&NoteImageCacheMutex, kWaitForever) != 0) return false;
    RefreshNoteSetImages(false, nullptr);
    return ReleaseMutex(&NoteImageCacheMutex) == 0;
}
