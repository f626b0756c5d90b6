// The generator of the shipped timbre training data: renders single notes of General MIDI programs
// (one program per pitched built-in instrument type, every two semitones from the type's lowest to its
// highest comfortable note, with vibrato for the types expected to carry it), feps each render with our
// engine, teaches the timbre store the note found at the played pitch with the type as its layer
// (TimbreTeach, at the type's level) and writes the store without note bodies in the training data
// layout (WriteTimbreTrainingFile). Run by make_timbre_data.sh, never by CTest. With --held-out it
// writes the renders the recognition tests fep instead (pitches and a velocity never taught). One
// thread drives the engine; the fep's own workers are limited to three.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/global_locks.h"
#include "app/shell_hooks.h"
#include "app/training_services.h"
#include "document/note_data.h"
#include "document/note_record.h"
#include "document/sine_table.h"
#include "document/track_table.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping_options.h"
#include "engine/fepping_task.h"
#include "fep_wave_file.h"
#include "note_renders.h"
#include "platform/app_folder_tree.h"
#include "platform/editor_setting_values.h"
#include "platform/folders.h"
#include "platform/main_queue.h"
#include "platform/system_info.h"
#include "platform/system_string.h"
#include "recognition/instrument_training.h"
#include "recognition/instrument_types.h"
#include "recognition/timbre_data_file.h"
#include "recognition/timbre_store.h"
#include "recognition/training_hooks.h"

namespace {

// One taught type, the General MIDI program (1-based) that plays it and the level its examples get.
struct TaughtType {
    uint16_t typeId;
    uint8_t program;
    uint8_t level = 5;
};

// The pitched built-in types and their programs. Types the training data reader merges (F. Voice,
// E. Guitar, Dbl Bass), the synthetic copies and Dist. Guitar, whose score recognition adds to the
// guitar's (so its examples would count twice for the guitar), are left out. Recognition multiplies the
// piano's score by 1.75, so piano examples at the full level outvote every sustained instrument; at
// level 4 they are weighed 0.9 and searched only where nothing matches at 0.9 or more.
constexpr TaughtType kTaughtTypes[] = {
    {1, 54},     // Voice <- Voice Oohs
    {3, 1, 4},   // Piano <- Acoustic Grand Piano
    {4, 25},     // Guitar <- Acoustic Guitar (nylon)
    {7, 34},     // Bass <- Electric Bass (finger)
    {9, 74},   // Flute <- Flute
    {10, 57},  // Trumpet <- Trumpet
    {11, 72},  // Clarinet <- Clarinet
    {12, 66},  // Sax <- Alto Sax
    {13, 41},  // Violin <- Violin
    {14, 43},  // Cello <- Cello
    {21, 73},  // Piccolo <- Piccolo
    {22, 69},  // Oboe <- Oboe
    {23, 71},  // Bassoon <- Bassoon
    {24, 61},  // French Horn <- French Horn
    {25, 58},  // Trombone <- Trombone
    {26, 59},  // Tuba <- Tuba
    {29, 42},  // Viola <- Viola
    {45, 49},  // Strings <- String Ensemble 1
};

// The renders the recognition tests fep: pitches between the taught ones and a softer velocity, with
// the type they are played as.
struct HeldOutRender {
    const char* fileName;
    uint16_t typeId;
    uint8_t program;
    uint8_t note;
};
constexpr HeldOutRender kHeldOutRenders[] = {
    {"held_out_piano_60.wav", 3, 1, 60},
    {"held_out_bass_41.wav", 7, 34, 41},
    {"held_out_violin_64.wav", 13, 41, 64},
    {"held_out_violin_70.wav", 13, 41, 70},
    {"held_out_violin_76.wav", 13, 41, 76},
    {"held_out_violin_88.wav", 13, 41, 88},
    {"held_out_viola_62.wav", 29, 42, 62},
    {"held_out_viola_72.wav", 29, 42, 72},
    {"held_out_cello_43.wav", 14, 43, 43},
    {"held_out_cello_55.wav", 14, 43, 55},
    {"held_out_strings_66.wav", 45, 49, 66},
    {"held_out_strings_80.wav", 45, 49, 80},
};
// Types whose long notes recognition expects to carry vibrato are played with this much of it, either
// side of the pitch, taught and held-out alike (the soundfont's own samples of them are steady).
constexpr double kPlayedVibratoCents = 25.0;

double VibratoFor(uint16_t typeId) {
    const InstrumentType* record = InstrumentTypeTable[typeId];
    return record != nullptr && (record->flags & kTypeNeedsVibrato) != 0 ? kPlayedVibratoCents : 0.0;
}
constexpr uint8_t kTaughtVelocity = 100;
constexpr uint8_t kHeldOutVelocity = 80;
constexpr double kHeldOutSeconds = 0.8;

// A played note counts as found when a fepped note lies this close to it, in semitones.
constexpr float kPitchTolerance = 0.6f;
// The name of the render being taught, as its document's name: each render is a document of its own,
// so a teach never takes another render's note of the same pitch and start for a second teach of it.
char16_t RenderName[64] = u"";

void NameRender(const TaughtType& type, uint32_t note) {
    const std::string name = "GM program " + std::to_string(type.program) + " note " + std::to_string(note);
    const std::u16string wide = Utf8ToWide(name);
    std::copy(wide.begin(), wide.end(), RenderName);
    RenderName[wide.size()] = 0;
}

const char16_t* CurrentRenderName() { return RenderName; }

// Sets the engine's globals as the application's start-up leaves them for a file fep, with at most
// three analysis workers and no recognition at the fep's end.
void PrepareEngine() {
    InstallShellHooks();
    InstallTrainingServices();
    TrainingHooks hooks = SetTrainingHooks({});
    hooks.documentName = CurrentRenderName;
    SetTrainingHooks(hooks);
    PrepareEngineForFileFeps();
    TimbreStoreFreeAll();
}

// Feps the wave into a fresh current track; the track index, or -1 when the fep failed.
int32_t FepIntoFreshTrack(const std::string& wave) {
    DLRemoveAllTracks(0, 0);
    const int32_t track = DLAddTrack(DLNumTracks, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackDeleteTempFiles,
                                     kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
    if (track < 0) return -1;
    DLCurrentTrack = track;
    return FepWaveIntoCurrentTrack(wave) ? track : -1;
}

// The longest pitched note of the track within the tolerance of the played note; null when none.
DLNote* PlayedNote(int32_t track, uint8_t played) {
    DLNote* best = nullptr;
    DLNoteList& list = DLTracks[track].noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        const DLNoteData* body = note.part.body;
        if (body == nullptr || body->flags < 0) continue;
        if (std::fabs(note.part.pitch - static_cast<float>(played)) > kPitchTolerance) continue;
        if (best == nullptr || note.end - note.start > best->end - best->start) best = &note;
    }
    return best;
}

int WriteHeldOut(const std::string& folder, const std::string& work) {
    EnsureInstrumentTables();
    std::filesystem::create_directories(folder);
    for (const HeldOutRender& held : kHeldOutRenders) {
        NoteRender render;
        render.program = held.program;
        render.note = held.note;
        render.velocity = kHeldOutVelocity;
        render.heldSeconds = kHeldOutSeconds;
        render.tailSeconds = 0.2;
        render.vibratoCents = VibratoFor(held.typeId);
        if (!RenderNoteToMonoWave(render, work, folder + "/" + held.fileName)) return 1;
    }
    return 0;
}

int Teach(const std::string& output, const std::string& work) {
    PrepareEngine();
    TimbreStore store = TimbreStoreOpen();
    store.undo = nullptr;  // the generator never undoes
    uint32_t taught = 0;
    uint32_t missed = 0;
    for (const TaughtType& type : kTaughtTypes) {
        const InstrumentType* record = InstrumentTypeTable[type.typeId];
        if (record == nullptr) continue;
        for (uint32_t note = record->lowNote; note <= record->topNote; note += 2) {
            NoteRender render;
            render.program = type.program;
            render.note = static_cast<uint8_t>(note);
            render.velocity = kTaughtVelocity;
            render.vibratoCents = VibratoFor(type.typeId);
            const std::string wave = work + "/taught.wav";
            if (!RenderNoteToMonoWave(render, work, wave)) return 1;
            const int32_t track = FepIntoFreshTrack(wave);
            if (track < 0) {
                std::fprintf(stderr, "the render of program %u note %u was not fepped\n", type.program, note);
                return 1;
            }
            DLNote* found = PlayedNote(track, static_cast<uint8_t>(note));
            if (found == nullptr) {
                ++missed;
                std::printf("type %u note %u: no note at the played pitch\n", type.typeId, note);
                continue;
            }
            found->part.body->layerBlock[0].layerId = type.typeId;
            NameRender(type, note);
            if (TimbreTeach(found->start, found->part.body, type.level, &store)) ++taught;
            std::printf("type %u note %u: %u groups, %u descriptions\n", type.typeId, note, store.groupCount,
                        store.descriptionCount);
            std::fflush(stdout);
        }
    }
    DLRemoveAllTracks(0, 0);
    if (!WriteTimbreTrainingFile(Utf8ToWide(output).c_str(), false, &store)) {
        std::fprintf(stderr, "cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("%u notes taught, %u not found; %u groups, %u descriptions written to %s\n", taught, missed,
                store.groupCount, store.descriptionCount, output.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 3 && std::strcmp(argv[1], "--held-out") == 0)) {
        std::fprintf(stderr, "usage: make_timbre_data <output idat file>\n"
                             "       make_timbre_data --held-out <folder for the test renders>\n");
        return 2;
    }
    // A home of our own: the engine's temporary files and folders never touch the user's.
    char home[] = "/tmp/make_timbre_data_XXXXXX";
    if (mkdtemp(home) == nullptr) return 1;
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (std::string(home) + "/.cache").c_str(), 1);
    const std::string work = home;
    const int result = argc == 3 ? WriteHeldOut(argv[2], work) : Teach(std::filesystem::absolute(argv[1]).string(), work);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
