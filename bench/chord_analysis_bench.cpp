// Speed of the harmony analysis that every edit bracket ends with: a current track of 2,000 block
// chords (three notes, one second each, a new chord every half second) under a 2,000-note melody of
// quarter-second notes, analysed whole (candidates, clashes, kinds, degrees, progressions, phrases).
// The bench is wired by the programs' composition root, so the key comes from the key detector as in
// korvo. Prints Google Benchmark's timings.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/shell_hooks.h"
#include "document/notes/note_chord_groups.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"

namespace {

void AddNote(DLTrack& track, float start, float end, float pitch) {
    DLNoteList& list = track.noteLists[0];
    DLNote& note = list.notes[list.count++];
    DLNoteInit(&note, 1);
    note.sourceStart = note.start = note.placementStart = note.sortedStart = start;
    note.sourceEnd = note.end = note.placementEnd = note.sortedEnd = end;
    note.part.pitch = pitch;
    note.part.frequency = 440.0f * std::pow(2.0f, (pitch - 69.0f) / 12.0f);
    note.part.volume = 1000;
}

// A track of chords on the roots of I vi IV V in C major, with a stepwise melody over them.
void MakeTrack(uint32_t chords) {
    DLRemoveAllTracks(1, 0);
    const int32_t index = DLAddTrack(DLNumTracks, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles,
                                     kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
    DLTrack& track = DLTracks[index];
    track.timeStep = 0.01;
    DLTrackTables* tables = DLTrackTablesOf(&track);
    tables->layers[track.layerCount++] = DLLayer{};
    DLAddNotes(static_cast<uint32_t>(index), 0, chords * 4);
    const float roots[4] = {48.0f, 57.0f, 53.0f, 55.0f};
    const float scale[7] = {72.0f, 74.0f, 76.0f, 77.0f, 79.0f, 81.0f, 83.0f};
    for (uint32_t c = 0; c < chords; ++c) {
        const float start = 0.5f * static_cast<float>(c);
        const float root = roots[c % 4];
        const bool minor = c % 4 == 1;
        AddNote(track, start, start + 1.0f, root);
        AddNote(track, start, start + 1.0f, root + (minor ? 3.0f : 4.0f));
        AddNote(track, start, start + 1.0f, root + 7.0f);
        AddNote(track, start, start + 0.25f, scale[c % 7]);
    }
    DLCurrentTrack = index;
}

void ChordAnalysis(benchmark::State& bench) {
    MakeTrack(static_cast<uint32_t>(bench.range(0)));
    for (auto _ : bench) {
        AnalyseHarmony();
        benchmark::DoNotOptimize(NoteChordGroupTable.size());
    }
    bench.counters["chords"] = static_cast<double>(NoteChordGroupTable.size());
    bench.counters["phrases"] = static_cast<double>(NotePhraseTable.size());
    DLRemoveAllTracks(1, 0);
}
BENCHMARK(ChordAnalysis)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    InstallShellHooks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
