// Speed of the notes pass of one editing-view frame: both calls (the preparation call that finds or
// builds the display images, then the drawing call) over a current track of 20,000 notes of which 2,000
// or 5,000 lie in the view (the argument), with the images already cached as in a steady frame. Three
// views: the notes as their detailed ribbons, the same notes as straight bars, and percussion notes in
// the unpitched edit mode (strips); the ribbons also while the view scrolls a few whole pixels or a
// part of a pixel every frame (the kept ribbon columns are moved, or worked out again). Sets up its own track, layers and vertex batch; prints Google
// Benchmark's timings, the vertices of a frame and a checksum of them (equal checksums: the same picture).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/global_locks.h"
#include "app/shell_hooks.h"
#include "document/notes/note_data.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/harmonics/sine_table.h"
#include "document/tracks/track_table.h"
#include "editor/display_peak_levels.h"
#include "editor/edit_modes.h"
#include "editor/notes/note_image_cache.h"
#include "editor/notes/notes_pass.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/view/straight_notes_view.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "platform/folders.h"
#include "platform/window_calls.h"

namespace {

constexpr uint32_t kNotes = 20000;
constexpr int32_t kNoteFrames = 50;      // 0.5 s notes of 10 ms frames
constexpr int32_t kViewWidth = 1280;

// Seconds between note starts, set by the run from the notes it wants in view.
float NoteSpacing = 0.0115f;

// A steady body of kNoteFrames frames with `harmonics` harmonics at multiples of f (percussion: bands
// 21.5 Hz apart from f).
DLNoteData* SteadyBody(float f, uint32_t harmonics, bool percussion, uint32_t id) {
    auto* body = new DLNoteData{};
    body->firstFrame = 0;
    body->endFrame = kNoteFrames;
    body->flags = percussion ? kNoteDataPercussion : int16_t{0};
    body->timeStep = 0.01f;
    body->originId = 0xFFFFFFFF;
    body->id = id;
    uint8_t counts[kMaxHarmonics] = {};
    for (uint32_t k = 0; k < harmonics; ++k) counts[k] = 1;
    if (NoteDataAllocate(body, kFramesOfBody, harmonics, counts) != 1) return body;
    body->harmonicCount = static_cast<uint8_t>(harmonics);
    for (uint32_t k = 0; k < harmonics; ++k) {
        DLHarmonicData* h = body->harmonics[k];
        h->harmonicNumber = percussion ? 0 : static_cast<uint8_t>(k + 1);
        const float hf = percussion ? f + 21.533203f * static_cast<float>(k) : f * static_cast<float>(k + 1);
        for (int32_t t = 0; t < kNoteFrames; ++t) h->amplitude[t] = static_cast<uint16_t>(8000 / (k + 1));
        for (int32_t t = 0; t < NoteDataPitchFrameCount(body); ++t) h->frequency[t] = hf;
    }
    for (int32_t t = 0; t < NoteDataPitchFrameCount(body); ++t) body->pitch[t] = body->formant[t] = f;
    return body;
}

// Track 0 as the current track with one layer and kNotes notes, percussion or pitched.
void MakeTrack(bool percussion) {
    DLTrackFree(&DLTracks[0]);
    DLTracks[0] = DLTrack{};
    DLTracks[0].flags = kTrackSlotInUse;
    DLTracks[0].timeStep = 0.01;
    DLTracks[0].frameSize = 1024;
    DLTracks[0].sourceFormat.sampleRate = 44100;
    DLTracks[0].listCount = 1;
    DLNumTracks = 1;
    DLCurrentTrack = 0;
    DLTrackTables* tables = DLTrackTablesOf(&DLTracks[0]);
    if (tables == nullptr) return;
    tables->layers[0] = DLLayer{};
    tables->layers[0].colour = MakeRGBColor(120, 200, 255);
    tables->layers[0].size = 6;
    DLTracks[0].layerCount = 1;
    if (DLAddNotes(0, 0, kNotes) != 1) return;
    DLNoteList& list = DLTracks[0].noteLists[0];
    for (uint32_t i = 0; i < kNotes; ++i) {
        DLNote& note = list.notes[list.count++];
        DLNoteInit(&note, 1);
        const float start = static_cast<float>(i) * NoteSpacing;
        const float end = start + 0.01f * kNoteFrames;
        note.sourceStart = note.start = note.placementStart = note.sortedStart = start;
        note.sourceEnd = note.end = note.placementEnd = note.sortedEnd = end;
        const float f = percussion ? 200.0f : 110.0f * static_cast<float>(1 + i % 24) / 4.0f + 110.0f;
        note.part.frequency = f;
        note.part.pitch = 60.0f;
        note.part.volume = 8000;
        note.part.body = SteadyBody(f, percussion ? 24 : 6, percussion, i + 1);
    }
}

// FNV-1a over the first count vertices of the batch.
uint32_t VertexChecksum(uint32_t count) {
    uint32_t hash = 2166136261u;
    const auto* bytes = reinterpret_cast<const unsigned char*>(GuiVertexBatch.get());
    for (size_t i = 0; i < static_cast<size_t>(count) * sizeof(GuiVertex); ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// One frame of the notes pass over the view at the track's middle; returns the vertices appended.
uint32_t Frame() {
    NoteImageCacheBeginFrame();
    NotesPassArgs args{};
    uint32_t count = 0;
    args.vertexCount = &count;
    args.viewRect = Rect32{0, 0, 800, kViewWidth};
    args.panelLeft = kViewWidth;
    args.axis = PitchAxisLayout();
    args.firstPass = true;
    args.pixelsPerSecond = ViewZoomX * 32.0;
    args.viewStart = ViewScrollX / args.pixelsPerSecond;
    args.viewEnd = args.viewStart + kViewWidth / args.pixelsPerSecond;
    args.playbackTime = -1.0f;
    int32_t first[2];
    int32_t last[2];
    DrawNotes(args, first, last);
    UpdateDisplayPeakLevels(static_cast<int32_t>(args.viewStart * 100.0) - 16,
                            static_cast<int32_t>(args.viewEnd * 100.0) + 16);
    args.firstPass = false;
    DrawNotes(args, first, last);
    NoteImageCachePurge(false, false);
    return count;
}

// Runs frames over the middle of the track with the bench's argument of notes in view, ViewZoomX zoom
// (pixels a second / 32), in edit mode mode; scrollStep: pixels the view scrolls every frame, over 32
// frames and back to the start.
void RunFrames(benchmark::State& bench, bool percussion, float zoom, uint32_t mode, bool straight,
               float scrollStep = 0.0f) {
    const double pps = zoom * 32.0;
    const double viewSeconds = kViewWidth / pps;
    NoteSpacing = static_cast<float>(viewSeconds / static_cast<double>(bench.range(0)));
    MakeTrack(percussion);
    StoredViewBounds = Rect32{0, 0, 800, kViewWidth};
    ViewZoomX = zoom;
    StraightNotes = straight ? 1 : 0;
    EditMode = mode;
    ViewScrollX = static_cast<float>((kNotes * NoteSpacing / 2.0 - viewSeconds / 2.0) * pps);
    MutexGuard images(&NoteImageCacheMutex);
    NoteImageCacheClear(-1, false);
    Frame();  // builds the images
    const float scroll = ViewScrollX;
    uint32_t vertices = 0;
    uint32_t frame = 0;
    for (auto _ : bench) {
        ViewScrollX = scroll + scrollStep * static_cast<float>(frame++ % 32);
        vertices = Frame();
    }
    // The label's frame at one fixed scroll, whatever frame the run stopped at.
    ViewScrollX = scroll + scrollStep * 5.0f;
    vertices = Frame();
    bench.counters["vertices"] = vertices;
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "%08x", VertexChecksum(vertices));
    bench.SetLabel(checksum);
    bench.counters["notesInView"] = viewSeconds / NoteSpacing;
    NoteImageCacheClear(-1, false);
    EditMode = kEditModeMoveResize;
    StraightNotes = 0;
}

void DetailedNotes(benchmark::State& bench) { RunFrames(bench, false, 1.74f, kEditModeMoveResize, false); }
void StraightBars(benchmark::State& bench) { RunFrames(bench, false, 1.74f, kEditModeMoveResize, true); }
void UnpitchedStrips(benchmark::State& bench) { RunFrames(bench, true, 1.74f, kEditModeUnpitched, false); }
void DetailedNotesScrolling(benchmark::State& bench) { RunFrames(bench, false, 1.74f, kEditModeMoveResize, false, 3.0f); }
void DetailedNotesSmoothScrolling(benchmark::State& bench) {
    RunFrames(bench, false, 1.74f, kEditModeMoveResize, false, 0.37f);
}

}  // namespace

BENCHMARK(DetailedNotes)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(StraightBars)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(UnpitchedStrips)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(DetailedNotesScrolling)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(DetailedNotesSmoothScrolling)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    InitFolderGlobals();
    InstallShellHooks();
    CreateGlobalLocks();
    SineTableInit();
    GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DLTrackFree(&DLTracks[0]);
    return 0;
}
