// The generator of the shipped timbre training data: renders single notes of General MIDI programs in
// one fluidsynth run per program (a program per pitched built-in type, every two semitones of the type's
// comfortable range, with vibrato where recognition expects pitch motion), feps each with our engine,
// teaches the store the note at the played pitch on the type's layer (TimbreTeach) and writes it without
// note bodies (WriteTimbreTrainingFile). Run by make_timbre_data.sh, never by CTest. --held-out writes the
// tests' renders of untaught notes; --evaluate feps such notes of every type with recognition and prints
// where they land. One thread drives the engine; the fep's own workers are limited to three.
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
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/harmonics/sine_table.h"
#include "document/tracks/track_table.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping_options.h"
#include "audio_io/fepping_task.h"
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
    {"held_out_voice_50.wav", 1, 54, 50},
};
// Types whose long notes recognition expects to carry vibrato or some other pitch motion (the bowed
// strings, the voices) are played with this much vibrato, either side of the pitch, taught and held-out
// alike (the soundfont's own samples of them are steady).
constexpr double kPlayedVibratoCents = 25.0;

double VibratoFor(uint16_t typeId) {
    const InstrumentType* record = InstrumentTypeTable[typeId];
    const uint32_t moving = kTypeNeedsVibrato | kTypeNeedsPitchMotion;
    return record != nullptr && (record->flags & moving) != 0 ? kPlayedVibratoCents : 0.0;
}
// Every taught note is played at each of these velocities (the soundfont's brightness follows it).
constexpr uint8_t kTaughtVelocities[] = {100};
constexpr uint8_t kHeldOutVelocity = 80;
constexpr double kHeldOutSeconds = 0.8;

// A played note counts as found when a fepped note lies this close to it, in semitones.
constexpr float kPitchTolerance = 0.6f;
// The name of the render being taught, as its document's name: each render is a document of its own,
// so a teach never takes another render's note of the same pitch and start for a second teach of it.
char16_t RenderName[64] = u"";

void NameRender(const NoteRender& render) {
    const std::string name = "GM program " + std::to_string(render.program) + " note " + std::to_string(render.note) +
                             " velocity " + std::to_string(render.velocity);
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
        std::vector<NoteRender> renders;
        std::vector<std::string> waves;
        for (const uint8_t velocity : kTaughtVelocities) {
            for (uint32_t note = record->lowNote; note <= record->topNote; note += 2) {
                NoteRender render;
                render.program = type.program;
                render.note = static_cast<uint8_t>(note);
                render.velocity = velocity;
                render.vibratoCents = VibratoFor(type.typeId);
                renders.push_back(render);
                waves.push_back(work + "/taught_" + std::to_string(renders.size()) + ".wav");
            }
        }
        if (renders.empty()) continue;
        if (!RenderNotesToMonoWaves(renders, work, waves)) return 1;
        for (size_t i = 0; i < renders.size(); ++i) {
            const NoteRender& render = renders[i];
            const int32_t track = FepIntoFreshTrack(waves[i]);
            if (track < 0) {
                std::fprintf(stderr, "the render of program %u note %u was not fepped\n", type.program, render.note);
                return 1;
            }
            DLNote* found = PlayedNote(track, render.note);
            if (found == nullptr) {
                ++missed;
                std::printf("type %u note %u velocity %u: no note at the played pitch\n", type.typeId, render.note,
                            render.velocity);
                continue;
            }
            found->part.body->layerBlock[0].layerId = type.typeId;
            NameRender(render);
            if (TimbreTeach(found->start, found->part.body, type.level, &store)) ++taught;
            std::printf("type %u note %u velocity %u: %u groups, %u descriptions\n", type.typeId, render.note,
                        render.velocity, store.groupCount, store.descriptionCount);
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

// Feps renders of the pitches between the taught ones (every fourth, at the held-out velocity) of every
// taught type with instrument recognition against the training data at idat, and prints where each lands
// and, per type and in all, how many land on their own type or its sibling.
int Evaluate(const std::string& idat, const std::string& work) {
    PrepareEngine();
    if (ReadTimbreTrainingFile(Utf8ToWide(idat).c_str()) == 0) {
        std::fprintf(stderr, "cannot read %s\n", idat.c_str());
        return 1;
    }
    FepRecogniseInstruments = 1;
    uint32_t allRight = 0;
    uint32_t allPlayed = 0;
    for (const TaughtType& type : kTaughtTypes) {
        const InstrumentType* record = InstrumentTypeTable[type.typeId];
        if (record == nullptr) continue;
        std::vector<NoteRender> renders;
        std::vector<std::string> waves;
        for (uint32_t note = record->lowNote + 1u; note <= record->topNote; note += 4) {
            NoteRender render;
            render.program = type.program;
            render.note = static_cast<uint8_t>(note);
            render.velocity = kHeldOutVelocity;
            render.heldSeconds = kHeldOutSeconds;
            render.tailSeconds = 0.2;
            render.vibratoCents = VibratoFor(type.typeId);
            renders.push_back(render);
            waves.push_back(work + "/held_out_" + std::to_string(note) + ".wav");
        }
        if (renders.empty()) continue;
        if (!RenderNotesToMonoWaves(renders, work, waves)) return 1;
        uint32_t right = 0;
        uint32_t played = 0;
        std::string landings;
        for (size_t i = 0; i < renders.size(); ++i) {
            const uint8_t note = renders[i].note;
            const int32_t track = FepIntoFreshTrack(waves[i]);
            if (track < 0) return 1;
            const DLNote* found = PlayedNote(track, note);
            uint16_t layer = 0;
            if (found != nullptr) layer = found->part.body->layerBlock[0].layerId;
            if (layer == 65535) layer = 0;
            const uint16_t sibling = SiblingInstrumentType(type.typeId);
            ++played;
            if (found != nullptr && (layer == type.typeId || (sibling != 0 && layer == sibling))) ++right;
            landings += " " + std::to_string(note) + ":" + (found == nullptr ? std::string("-") : std::to_string(layer));
        }
        std::printf("type %u: %u of %u right;%s\n", type.typeId, right, played, landings.c_str());
        std::fflush(stdout);
        allRight += right;
        allPlayed += played;
    }
    DLRemoveAllTracks(0, 0);
    std::printf("%u of %u held-out notes land on their own type or its sibling\n", allRight, allPlayed);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool heldOut = argc == 3 && std::strcmp(argv[1], "--held-out") == 0;
    const bool evaluate = argc == 3 && std::strcmp(argv[1], "--evaluate") == 0;
    if (argc != 2 && !heldOut && !evaluate) {
        std::fprintf(stderr, "usage: make_timbre_data <output idat file>\n"
                             "       make_timbre_data --held-out <folder for the test renders>\n"
                             "       make_timbre_data --evaluate <idat file>\n");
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
    int result = 0;
    if (heldOut) {
        result = WriteHeldOut(argv[2], work);
    } else if (evaluate) {
        result = Evaluate(std::filesystem::absolute(argv[2]).string(), work);
    } else {
        result = Teach(std::filesystem::absolute(argv[1]).string(), work);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
