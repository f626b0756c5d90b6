// The generator of the shipped category Feps of the built-in sound library: for each built-in category
// it renders a few short phrases from the General MIDI soundfont with fluidsynth (programs for the
// melodic categories, drum keys for the drum ones, programs 121-128 for the effects, two-bar drum
// patterns at each loop category's tempo), feps each render with our engine into a track of its own,
// keeps the notes that make the sound (pitched ones at the played pitches, the strongest of the rest),
// groups them, makes each track a FepCut of the category Fep and saves the Fep with
// DLSaveProject as "<Resources>/Sound Palettes/<name>.fep" or "<Resources>/Loops/<name>.fep", beside the
// soundfont's licence notice. Run by make_sound_library.sh, never by CTest. One thread drives the
// engine; the fep's own workers are limited to three.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/global_locks.h"
#include "app/shell_hooks.h"
#include "document/feps/fep_cuts.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_data.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_list.h"
#include "document/notes/note_set.h"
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
#include "platform/wide_string.h"
#include "recognition/instrument_types.h"
#include "sounds/sound_groups.h"
#include "storage/fep_list.h"
#include "storage/project_save.h"

namespace {

constexpr const char* kSoundfontLicence = "/usr/share/doc/fluid-soundfont-gm/copyright";
constexpr const char* kLicenceFileName = "FluidR3_GM soundfont licence.txt";
// The renders' sample rate.
constexpr uint32_t kLibraryRate = 44100;
// The most notes a shipped sound keeps (its strongest).
constexpr uint32_t kMostOneShotNotes = 24;
constexpr uint32_t kMostLoopNotes = 96;

// General MIDI drum keys the patterns use.
enum DrumKey : uint8_t {
    kKick = 36,
    kSnare = 38,
    kClosedHat = 42,
    kOpenHat = 46,
    kRide = 51,
    kHighConga = 62,
    kLowConga = 64,
    kHighBongo = 60,
    kShaker = 82,
};

// One sound of a category: the FepCut's name and the phrase rendered for it.
struct Sound {
    std::string name;
    PhraseRender phrase;
};

struct Category {
    std::string name;
    bool loop;
    std::vector<Sound> sounds;
};

PhraseRender Note(uint8_t program, uint8_t note, double held, double seconds) {
    PhraseRender render;
    render.program = program;
    render.notes = {{0.0, held, note, 100, false}};
    render.seconds = seconds;
    return render;
}

PhraseRender Chord(uint8_t program, std::vector<uint8_t> notes, double held, double seconds) {
    PhraseRender render;
    render.program = program;
    for (uint8_t note : notes) render.notes.push_back({0.0, held, note, 90, false});
    render.seconds = seconds;
    return render;
}

PhraseRender Hit(uint8_t key, double seconds) {
    PhraseRender render;
    render.notes = {{0.0, 0.1, key, 110, true}};
    render.seconds = seconds;
    return render;
}

// A two-bar 4/4 drum pattern at bpm: each row is a key and the sixteenths (0..15 of a bar) it plays on.
struct PatternRow {
    uint8_t key;
    std::vector<int> sixteenths;
    uint8_t velocity = 100;
};

PhraseRender Pattern(double bpm, const std::vector<PatternRow>& rows) {
    PhraseRender render;
    const double sixteenth = 60.0 / bpm / 4.0;
    for (int bar = 0; bar < 2; ++bar) {
        for (const PatternRow& row : rows) {
            for (int s : row.sixteenths) {
                render.notes.push_back({(bar * 16 + s) * sixteenth, sixteenth * 0.9, row.key, row.velocity, true});
            }
        }
    }
    render.seconds = 32 * sixteenth + 0.3;
    return render;
}

const std::vector<int> kEighths = {0, 2, 4, 6, 8, 10, 12, 14};
const std::vector<int> kQuarters = {0, 4, 8, 12};
const std::vector<int> kBackbeat = {4, 12};

std::vector<Category> Categories() {
    return {
        {"#Classic#", false,
         {{"Piano", Note(1, 60, 1.2, 1.6)},
          {"Bass", Note(34, 36, 1.0, 1.4)},
          {"LesPaul", Note(28, 52, 1.0, 1.4)},
          {"Mellotron Vox", Note(54, 60, 1.2, 1.6)}}},
        {"#Guitars#", false,
         {{"Nylon Guitar", Note(25, 52, 1.0, 1.5)}, {"Steel Guitar Chord", Chord(26, {48, 52, 55, 60}, 1.2, 1.6)}}},
        {"#Instrument One Shots#", false,
         {{"65_Fm_Bass_SP_33_01", Note(39, 31, 0.8, 1.2)},
          {"180_Gm_Violin7-8_SP_197_01", Note(41, 67, 1.2, 1.6)},
          {"GrandPianoLong_55_F#6_78_SP", Note(1, 78, 1.2, 1.8)}}},
        {"#Virtual Instruments#", false,
         {{"Warm Pad", Note(90, 60, 1.4, 1.8)}, {"Drawbar Organ", Note(17, 60, 1.0, 1.3)}}},
        {"#Classic Drum Kit#", false,
         {{"Bass Drum", Hit(kKick, 0.6)},
          {"Snare Drum", Hit(kSnare, 0.6)},
          {"Tom Tom - Hi", Hit(50, 0.8)},
          {"Tom Tom - Low", Hit(45, 0.8)},
          {"Hi Hat - Closed", Hit(kClosedHat, 0.4)},
          {"Hi Hat - Open", Hit(kOpenHat, 1.0)}}},
        {"#Claps#", false, {{"39_909Clap_820", Hit(39, 0.6)}}},
        {"#Hi-hats & Cymbals#", false,
         {{"42_909CHiHat_820", Hit(kClosedHat, 0.4)}, {"46_909OHiHat_820", Hit(kOpenHat, 1.0)},
          {"909Ride_02_820", Hit(kRide, 1.5)}}},
        {"#Kicks#", false, {{"36_909Kick_820", Hit(kKick, 0.6)}, {"TubeKick_04_801", Hit(35, 0.6)}}},
        {"#Percussion One Shots#", false,
         {{"BoogieClave_01_771", Hit(75, 0.4)}, {"OrangeGalaxyShaker_02_598", Hit(kShaker, 0.5)},
          {"ToneTambourinDjembe_02_730", Hit(54, 0.8)}}},
        {"#Snares#", false, {{"38_909Snare_820", Hit(kSnare, 0.6)}, {"TubeSnare_01_801", Hit(40, 0.6)}}},
        {"#Toms#", false, {{"50_909HiTom_820", Hit(50, 0.8)}, {"45_Tube808MidTom_801", Hit(47, 0.8)}}},
        {"#SFX One Shots#", false,
         {{"BustedRiser_01_658", Note(123, 60, 1.6, 2.0)},
          {"WindyImpact_01_545", Note(128, 48, 0.8, 1.5)},
          {"AlienVoice_05_SP", Note(122, 60, 1.2, 1.6)}}},
        {"]Downtempo & Ambient[", true,
         {{"80_Fm_HushBassDrums_851",
           Pattern(80, {{kKick, {0, 10}}, {kSnare, kBackbeat, 90}, {kClosedHat, kEighths, 70}})}}},
        {"]Drum & Bass[", true,
         {{"174_DepthsDrums_08_846",
           Pattern(174, {{kKick, {0, 10}}, {kSnare, kBackbeat}, {kClosedHat, kEighths, 70}})}}},
        {"]Hip Hop[", true,
         {{"90_Robotic_01_90_SP",
           Pattern(90, {{kKick, {0, 3, 10}}, {kSnare, kBackbeat}, {kClosedHat, kEighths, 70}})}}},
        {"]House & Techno[", true,
         {{"125_HR16CstmDrms_10_14_SP",
           Pattern(125, {{kKick, kQuarters}, {39, kBackbeat, 90}, {kOpenHat, {2, 6, 10, 14}, 70}})}}},
        {"]Reggae Dub[", true,
         {{"130_SteppaDrums_SP_222_05",
           Pattern(130, {{kKick, kQuarters}, {37, {8}, 90}, {kClosedHat, kEighths, 70}})}}},
        {"]Rock & Pop[", true,
         {{"110_Drums_10_724", Pattern(110, {{kKick, {0, 8, 10}}, {kSnare, kBackbeat}, {kClosedHat, kEighths, 70}})}}},
        {"]Soul Jazz Funk Disco[", true,
         {{"125_DiscoDrums_028_172_SP",
           Pattern(125, {{kKick, kQuarters}, {kSnare, kBackbeat}, {kOpenHat, {2, 6, 10, 14}, 80}})}}},
        {"]World Music[", true,
         {{"94_Percussion_20_76_SP",
           Pattern(94, {{kLowConga, {0, 6, 8}}, {kHighConga, {3, 10, 14}}, {kHighBongo, {4, 12}, 90},
                        {kShaker, kEighths, 60}})}}},
    };
}

// Sets the engine's globals as the application's start-up leaves them for a file fep, with at most
// three analysis workers and no recognition at the fep's end.
void PrepareEngine() {
    InstallShellHooks();
    PrepareEngineForFileFeps();
}

int32_t NewTrack() {
    return DLAddTrack(DLNumTracks, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackDeleteTempFiles, kAddTrackInPlace,
                      kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
}

// Feps the wave into a new current track; the track index, or -1 when the fep failed.
int32_t FepIntoNewTrack(const std::string& wave) {
    const int32_t track = NewTrack();
    if (track < 0) return -1;
    DLCurrentTrack = track;
    return FepWaveIntoCurrentTrack(wave) ? track : -1;
}

// Keeps the notes of the track that make the sound: pitched notes only at a played pitch (within 0.6
// semitones; the analysis also finds notes on the partials of a played note, which would be moved to
// the target pitch on their own), no unpitched ones beside them, then the strongest of the rest (by
// level), at most `most` notes and none quieter than a hundredth of the strongest: faint fragments add
// size but nothing one hears.
void KeepSoundNotes(int32_t track, const PhraseRender& phrase, uint32_t most) {
    const DLNoteList& list = DLTracks[track].noteLists[0];
    const auto played = [&phrase](const DLNote& note) {
        for (const PhraseNote& p : phrase.notes) {
            if (!p.percussion && std::fabs(note.part.pitch - p.note) <= 0.6f) return true;
        }
        return false;
    };
    const auto pitched = [&list](uint32_t n) {
        const DLNoteData* body = list.notes[n].part.body;
        return body != nullptr && (body->flags & static_cast<int16_t>(0x8080)) == 0;
    };
    // A melodic sound whose played pitch was found keeps only its pitched notes: unpitched fragments
    // would sound as steady partials inside the pitched notes the sound is played on.
    bool melodicFound = false;
    for (uint32_t n = 0; n < list.count; ++n) melodicFound = melodicFound || (pitched(n) && played(list.notes[n]));
    std::vector<uint32_t> order;
    for (uint32_t n = 0; n < list.count; ++n) {
        if (list.notes[n].part.body == nullptr) continue;
        if (pitched(n) ? !played(list.notes[n]) : melodicFound) continue;
        order.push_back(n);
    }
    std::stable_sort(order.begin(), order.end(), [&list](uint32_t a, uint32_t b) {
        return list.notes[a].part.volume > list.notes[b].part.volume;
    });
    const uint32_t loudest = order.empty() ? 0 : list.notes[order[0]].part.volume;
    EditLockGuard edit;
    std::vector<bool> keep(list.count, false);
    for (uint32_t i = 0; i < order.size() && i < most; ++i) {
        if (list.notes[order[i]].part.volume * 100 >= loudest) keep[order[i]] = true;
    }
    for (uint32_t n = list.count; n-- > 0;) {
        if (!keep[n]) DLDeleteNote(n, track, 0x7FFFFFFF, 0, true);
    }
}

// Puts the strongest pitched member of each group of the track first: the group's representative,
// whose pitch the sound is taken to have (DLNormaliseSoundGroups then orders the others by strength).
void StrongestPitchedFirst(int32_t track) {
    const DLNoteList& list = DLTracks[track].noteLists[0];
    for (NoteGroupNode* group = DLTracks[track].groupHead; group != nullptr; group = group->next) {
        uint32_t best = group->memberCount;
        for (uint32_t m = 0; m < group->memberCount; ++m) {
            const uint32_t note = group->members[m];
            if (note >= list.count || list.notes[note].part.body == nullptr) continue;
            if ((list.notes[note].part.body->flags & static_cast<int16_t>(0x8080)) != 0) continue;
            const bool stronger = best == group->memberCount ||
                                  list.notes[note].part.volume > list.notes[group->members[best]].part.volume;
            if (stronger) best = m;
        }
        if (best < group->memberCount) std::swap(group->members[0], group->members[best]);
    }
}

// Puts every note of the track into one group (the notes of a chord or a loop play together).
void GroupAllNotes(int32_t track) {
    const DLNoteList& list = DLTracks[track].noteLists[0];
    if (list.count < 2) return;
    NoteSet* set = NoteSetCreate(static_cast<int16_t>(track), list.count, false);
    if (set == nullptr) return;
    for (uint32_t n = 0; n < list.count; ++n) set->indexes[set->count++] = n;
    const int32_t current = DLCurrentTrack;
    DLCurrentTrack = track;
    NoteGroupCreate(set, 0, 0, nullptr);
    DLCurrentTrack = current;
    NoteSetFree(set);
}

bool MakeCategory(const Category& category, const std::string& resources, const std::string& work) {
    DLRemoveAllTracks(0, 0);
    FepListReset();
    const int32_t own = NewTrack();
    if (own < 0) return false;
    FepListCount = 1;
    if (!FepListResize() || !FepListEntryInit(0)) return false;
    FepListEntry& fep = FepListEntries[0];
    const std::u16string name = Utf8ToWide(category.name);
    WideCopy(fep.name, kFepNameCapacity, name.c_str());
    WideCopy(DLTracks[own].name, kTrackNameUnits, name.c_str());
    fep.track = own;
    fep.fepperState = 100;
    DLTracks[own].timeStep = 0.01;
    fep.cuts = static_cast<FepCutEntry*>(std::calloc(category.sounds.size(), sizeof(FepCutEntry)));
    for (const Sound& sound : category.sounds) {
        const std::string wave = work + "/sound.wav";
        PhraseRender phrase = sound.phrase;
        phrase.rate = kLibraryRate;
        if (!RenderPhraseToMonoWave(phrase, work, wave)) return false;
        const int32_t track = FepIntoNewTrack(wave);
        if (track < 0) {
            std::fprintf(stderr, "the render of %s was not fepped\n", sound.name.c_str());
            return false;
        }
        KeepSoundNotes(track, phrase, category.loop ? kMostLoopNotes : kMostOneShotNotes);
        GroupAllNotes(track);
        StrongestPitchedFirst(track);
        DLTracks[track].audioTrack = static_cast<uint16_t>(own);
        FepCutEntry& cut = FepListEntries[0].cuts[FepListEntries[0].cutCount++];
        FepCutEntryInit(&cut, 0);
        WideCopy(cut.name, kFepCutNameCapacity, Utf8ToWide(sound.name).c_str());
        WideCopy(DLTracks[track].name, kTrackNameUnits, Utf8ToWide(sound.name).c_str());
        cut.track = track;
        DLNormaliseSoundGroups(0, FepListEntries[0].cutCount - 1);
        const DLNoteList& notes = DLTracks[track].noteLists[0];
        uint32_t pitched = 0;
        float longest = 0.0f;
        for (uint32_t n = 0; n < notes.count; ++n) {
            const DLNoteData* body = notes.notes[n].part.body;
            if (body == nullptr || (body->flags & static_cast<int16_t>(0x8080)) != 0) continue;
            ++pitched;
            longest = std::max(longest, notes.notes[n].end - notes.notes[n].start);
        }
        std::printf("%s / %s: %u notes, %u pitched, the longest %.2f s\n", category.name.c_str(), sound.name.c_str(),
                    notes.count, pitched, longest);
        std::fflush(stdout);
    }
    const std::string folder = resources + (category.loop ? "/Loops" : "/Sound Palettes");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + category.name + ".fep";
    DLCurrentTrack = own;
    if (DLSaveProject(Utf8ToWide(path).c_str(), 0, true, false, false, own, true, 0) != 1) {
        std::fprintf(stderr, "cannot save %s\n", path.c_str());
        return false;
    }
    std::error_code ignored;
    std::filesystem::copy_file(kSoundfontLicence, folder + "/" + kLicenceFileName,
                               std::filesystem::copy_options::overwrite_existing, ignored);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_sound_library <Resources folder> [one category's name]\n");
        return 2;
    }
    const std::string resources = std::filesystem::absolute(argv[1]).string();
    // A home of our own: the engine's temporary files and folders never touch the user's.
    char home[] = "/tmp/make_sound_library_XXXXXX";
    if (mkdtemp(home) == nullptr) return 1;
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (std::string(home) + "/.cache").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (std::string(home) + "/Documents").c_str(), 1);
    PrepareEngine();
    int result = 0;
    for (const Category& category : Categories()) {
        if (argc == 3 && category.name != argv[2]) continue;
        if (!MakeCategory(category, resources, home)) {
            result = 1;
            break;
        }
    }
    DLRemoveAllTracks(0, 0);
    FepListReset();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
