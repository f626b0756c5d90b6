// Seeds written by the program's own writers: projects saved from a small track built from a literal
// table (full form, snapshot and backup form), a FepList of two entries, a Fepper queue of two jobs,
// the status file, the settings file, the instrument list and the device configuration files of a
// MIDI device and an audio input. The documents are cleared after each kind.
#include "seeds/seed_corpus.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/editor_settings.h"
#include "app/general_settings.h"
#include "audio_io/input_layers/device_config_file.h"
#include "audio_io/input_layers/input_devices.h"
#include "document/feps/fep_cuts.h"
#include "document/notes/note_data.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "engine/fepper/fepper_queue_entry.h"
#include "engine/fepper/fepper_queue_file.h"
#include "fuzz_process.h"
#include "platform/folders.h"
#include "platform/settings_store.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_list_file.h"
#include "storage/fep_list.h"
#include "storage/fep_list_save.h"
#include "storage/project_save.h"
#include "storage/session_status.h"

namespace {

// The notes of the seed track: start and end seconds, pitch and the harmonics of its body.
struct SeedNote {
    float start;
    float end;
    float pitch;
    // SeedBody uses this as the length of its loops over a kMaxHarmonics array, so it must not
    // exceed that.
    uint8_t harmonics;
};
// In order of start time and without overlap: the second note starts where the first ends, at
// 0.30, and the third follows a gap of 0.05 seconds.
const SeedNote kSeedNotes[] = {{0.10f, 0.30f, 60.0f, 2}, {0.30f, 0.45f, 64.0f, 1}, {0.50f, 0.60f, 67.0f, 3}};
constexpr int32_t kSeedBodyFrames = 6;

// A body of kSeedBodyFrames frames with the given harmonics (one layer each) and a flat fundamental.
DLNoteData* SeedBody(uint8_t harmonics, float fundamental) {
    auto* body = new DLNoteData{};
    body->firstFrame = 0;
    body->endFrame = kSeedBodyFrames;
    body->timeStep = 0.01f;
    body->originId = 0xFFFFFFFF;
    // One layer count per harmonic, the rest zero: two harmonics give 1, 1, 0, 0 and so on.
    uint8_t layers[kMaxHarmonics] = {};
    for (uint8_t k = 0; k < harmonics; ++k) layers[k] = 1;
    // Any result but 1 is a failure. The caller then stores the null as the note's body.
    if (NoteDataAllocate(body, kFramesOfBody, harmonics, layers) != 1) {
        delete body;
        return nullptr;
    }
    body->harmonicCount = harmonics;
    for (uint8_t k = 0; k < harmonics; ++k) {
        body->harmonics[k]->harmonicNumber = static_cast<uint8_t>(k + 1);
        // Each harmonic and frame gets its own value, so mixed-up data would show: the third
        // harmonic's last frame is 1000 + 200 + 5 = 1205.
        for (int32_t t = 0; t < kSeedBodyFrames; ++t) body->harmonics[k]->amplitude[t] = 1000 + 100 * k + t;
    }
    // The length is asked of the body, as the pitch and formant arrays need not have one entry per
    // amplitude frame.
    for (int32_t t = 0; t < NoteDataPitchFrameCount(body); ++t) {
        body->pitch[t] = fundamental;
        body->formant[t] = fundamental;
    }
    return body;
}

// A named track of the seed notes and two bar lines; -1 when it cannot be made.
int32_t AddSeedTrack(const char16_t* name, bool withNotes) {
    // Passing the current number of tracks as the position adds the new track at the end of the
    // table.
    const int32_t index = DLAddTrack(DLNumTracks, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles,
                                     kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
    if (index < 0) return index;
    DLTrack& track = DLTracks[index];
    WideCopy(track.name, kTrackNameUnits, name);
    track.timeStep = 0.01;
    DLTrackTables* tables = DLTrackTablesOf(&track);
    for (uint32_t k = 0; k < 2; ++k) {
        // Gives bar lines at 0.5 and 1.0, with the per-bar values 1.0 and 2.0 beside them.
        // barCount below must match the number of entries filled here.
        tables->barLineTimes[k] = 0.5f * static_cast<float>(k + 1);
        tables->perBarValues[k] = 1.0 + k;
    }
    track.barCount = 2;
    if (!withNotes) return index;
    const uint32_t count = sizeof kSeedNotes / sizeof kSeedNotes[0];
    // Asks for room for all the notes before any is filled in. If that fails, the track stays in
    // the table with its bar lines alone, and its index is still returned.
    if (DLAddNotes(static_cast<uint32_t>(index), 0, count) != 1) return index;
    for (const SeedNote& seed : kSeedNotes) {
        // The loop raises the list's count itself, one for each slot it takes.
        DLNote& note = track.noteLists[0].notes[track.noteLists[0].count++];
        DLNoteInit(&note, 1);
        // Source, placement and sorted times are all equal, so the note sits exactly where its
        // source does.
        note.sourceStart = note.start = note.placementStart = note.sortedStart = seed.start;
        note.sourceEnd = note.end = note.placementEnd = note.sortedEnd = seed.end;
        note.part.pitch = seed.pitch;
        note.part.volume = 1000;
        // All the bodies share the fundamental 220, whatever the note's pitch.
        note.part.body = SeedBody(seed.harmonics, 220.0f);
    }
    return index;
}

// The file without the lines of its positions block that hold only zeros: the writer lists every
// controller, a reader takes a missing line as zeros, and the seed stays a few hundred bytes.
std::vector<uint8_t> WithoutZeroPositions(const std::vector<uint8_t>& bytes) {
    std::u16string text;
    // Starts after the two-byte prefix and joins each pair low byte first, so 0x23 0x00 becomes
    // '#'. An odd last byte is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    // The prefix is carried over unchanged. The min covers an empty input, for which the result is
    // empty too and the caller skips the device.
    std::vector<uint8_t> kept(bytes.begin(), bytes.begin() + std::min<size_t>(2, bytes.size()));
    bool inPositions = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u"\r\n", start);
        // A line keeps its CR LF, so the kept lines can be joined again as they were; a last line
        // without one runs to the end of the text.
        end = end == std::u16string::npos ? text.size() : end + 2;
        const std::u16string line = text.substr(start, end - start);
        // Must move on before the continue below, or a skipped line would be read again for ever.
        start = end;
        // rfind from position 0 matches only at the start of the line. The flag then stays set to
        // the end of the file.
        if (line.rfind(u"#_POSITIONS_#", 0) == 0) inPositions = true;
        size_t zeros = 0;
        for (size_t at = line.find(u" 0x0000"); at != std::u16string::npos; at = line.find(u" 0x0000", at + 1)) ++zeros;
        // A line is dropped only when sixteen zero values are found in it. One with fifteen zeros
        // and a 0x0040 is kept, and so is the block's heading, which has none.
        if (inPositions && zeros == 16) continue;
        for (char16_t unit : line) {
            kept.push_back(static_cast<uint8_t>(unit));
            kept.push_back(static_cast<uint8_t>(unit >> 8));
        }
    }
    return kept;
}

// Called before a document is built as well as after, so that nothing left in the shared tables
// gets into a seed. The current track goes back to -1 because no index is valid once the tracks
// are gone.
void ClearDocuments() {
    DLRemoveAllTracks(1, 0);
    DLCurrentTrack = -1;
    FepListReset();
}

// Saves the whole table to folder/name in the given form.
void SaveSeedProject(const std::string& folder, const std::string& name, bool backupMagic, bool snapshot) {
    const std::string path = folder + "/" + name;
    DLSaveProject(Utf8ToWide(path).c_str(), -1, true, backupMagic, snapshot, -1, true, 0);
}

}  // namespace

void WriteProjectSeeds(const std::string& folder) {
    ClearDocuments();
    AddSeedTrack(u"Three notes", true);
    SaveSeedProject(folder, "three_notes.fep", false, false);
    ClearDocuments();
    AddSeedTrack(u"Main", true);
    // A track with bar lines but no notes, so the file also holds an empty note list.
    AddSeedTrack(u"Empty cut", false);
    SaveSeedProject(folder, "two_tracks.fep", false, false);
    ClearDocuments();
}

void WriteSnapshotSeeds(const std::string& folder) {
    ClearDocuments();
    AddSeedTrack(u"Main", true);
    AddSeedTrack(u"Cut", false);
    SaveSeedProject(folder, "two_track_headers.fep", false, false);
    ClearDocuments();
    AddSeedTrack(u"Snapshot", true);
    // The same one-track document is saved twice, so this file and the next differ only in the
    // form asked for.
    SaveSeedProject(folder, "snapshot.fep", false, true);
    SaveSeedProject(folder, "backup_magic.fep", true, false);
    ClearDocuments();
}

void WriteFepListSeeds(const std::string& folder) {
    ClearDocuments();
    // FepListResize takes no size, so the count has to be set before the call.
    FepListCount = 2;
    // The checks stop at the first failure, so no entry is set up unless the resize worked. On
    // failure no seed is written.
    if (!FepListResize() || !FepListEntryInit(0) || !FepListEntryInit(1)) return;
    WideCopy(FepListEntries[0].name, kFepNameCapacity, u"Song");
    WideCopy(FepListEntries[0].sourcePath, kFepPathCapacity, u"/music/song.wav");
    FepListEntries[0].duration = 12.5f;
    FepListEntries[0].tempo = FepListEntries[0].tempoCopy = 96.0f;
    WideCopy(FepListEntries[1].name, kFepNameCapacity, u"Take with a cut");
    // The array belongs to the list entry from here on; this function does not free it.
    FepListEntries[1].cuts = static_cast<FepCutEntry*>(std::calloc(1, sizeof(FepCutEntry)));
    if (FepListEntries[1].cuts != nullptr) {
        // Set only when the allocation worked, so the count never promises a cut that has no
        // memory.
        FepListEntries[1].cutCount = 1;
        FepCutEntryInit(&FepListEntries[1].cuts[0], 1);
        WideCopy(FepListEntries[1].cuts[0].name, kFepCutNameCapacity, u"Chorus");
    }
    FepListSave(Utf8ToWide(folder + "/two_entries.feplist").c_str(), false);
    ClearDocuments();
}

void WriteFepperQueueSeeds(const std::string& folder) {
    FepperQueueCount = 2;
    if (!FepperQueueResize()) return;
    for (uint32_t i = 0; i < 2; ++i) {
        FepperQueueEntry& job = FepperQueueEntries[i];
        FepperQueueEntryInit(&job);
        WideCopy(job.sourcePath, kFepperPathCapacity, i == 0 ? u"/music/one.wav" : u"/music/two.flac");
        WideCopy(job.fepPath, kFepperPathCapacity, i == 0 ? u"/feps/one.fep" : u"/feps/two.fep");
        WideCopy(job.cutName, kFepperCutNameCapacity, i == 0 ? u"" : u"Verse");
        // The jobs start at 0.0 and 1.5, both before the shared end of 10.0.
        job.startTime = 1.5f * static_cast<float>(i);
        job.endTime = 10.0f;
    }
    // The queue is saved to its own file and copied from there. That file lies in the temporary
    // home only if FuzzProcessSetUp has run before.
    FepperQueueSave(nullptr);
    CopySeed(WideToUtf8(FepperQueueFilePath()), folder, "two_jobs.dat");
    // Count first, then resize, as above, which leaves the global queue empty.
    FepperQueueCount = 0;
    FepperQueueResize();
}

void WriteStatusFileSeeds(const std::string& folder) {
    // The hooks must be in place before the save, which relies on them for the parts of the file
    // that other owners supply.
    InstallStandInStatusOwners();
    SaveSessionStatus();
    char16_t path[kFolderPathCapacity];
    SessionStatusPath(path);
    CopySeed(WideToUtf8(path), folder, "defaults.status");
}

void WriteSettingsSeeds(const std::string& folder) {
    SaveGeneralSettings();
    SaveGlobalSettings();
    SaveDLGeneralSettings();
    SaveDLGlobalSettings();
    // Copied only after all four saves, so the seed holds what each of them put into this file.
    CopySeed(SettingsFilePath(), folder, "defaults.json");
}

void WriteInstrumentListSeeds(const std::string& folder) {
    // The definitions must exist before the list is saved, or there would be nothing built in to
    // write.
    EnsureInstrumentDefinitions();
    SaveInstrumentList(false);
    char16_t path[kFolderPathCapacity];
    InstrumentListPath(path);
    CopySeed(WideToUtf8(path), folder, "built_in.dat");
}

void WriteDeviceIniSeeds(const std::string& folder) {
    InputDevicesReset();
    // This reference is still used after the second device takes its slot, so the table must not
    // move its entries in between.
    InputDevice& keys = InputDeviceTable[InputDeviceCount++];
    keys.source.kind = kInputKindMidi;
    keys.source.deviceId = DLNewInputDeviceId();
    // copy writes the eleven characters and no terminator, so the name relies on the slot being
    // zero beforehand. Both devices get the same name but separate ids.
    std::u16string(u"Fuzz Device").copy(keys.name, 255);
    InputAssignment* master = InputDeviceLayerEntry(&keys, 0, true);
    master->controllers[1] = {{0, 7, 0x10000000Full, ~0ull, 1}, {1, 0, 259, ~0ull, 0}};
    // reset hands the array of three key settings over to the layer entry, which then owns it.
    master->keysStandard.reset(new KeySetting[3]{{2.0f, 1}, {12.5f, 1}, {100.0f, 0}});
    const float shift[2] = {0.25f, 3.5f};
    // The last argument is the number of values passed: two from the shift array here, one through
    // the address of level below.
    DLSetKeyEffect(&keys, 0, 60, 15, shift, 2);
    const float level = 1.5f;
    DLSetKeyEffect(&keys, 0x1234, 61, 6, &level, 1);
    // A position other than zero, so that its line stays in the seed when WithoutZeroPositions
    // drops the rows of zeros.
    keys.positions[74][15] = 64;
    InputDevice& mic = InputDeviceTable[InputDeviceCount++];
    mic.source.kind = kInputKindAudio;
    mic.source.deviceId = DLNewInputDeviceId();
    std::u16string(u"Fuzz Device").copy(mic.name, 255);
    InputDeviceLayerEntry(&mic, 0, true)->fepperSetting = std::make_unique<uint32_t>(3);
    // Writes the files that the loop below reads back, so both devices must be complete by now.
    DLWriteDeviceConfigs();
    // The target's first byte: even for a MIDI device, odd for an audio input.
    for (const InputDevice* device : {&keys, &mic}) {
        std::vector<uint8_t> bytes = WithoutZeroPositions(ReadFileForSeed(WideToUtf8(DeviceConfigPath(device).c_str())));
        if (bytes.empty()) continue;
        // Inserted only after the trimming, because WithoutZeroPositions expects the file's own
        // two-byte prefix first; one byte more in front would shift every 16-bit unit.
        bytes.insert(bytes.begin(), device->source.kind == kInputKindAudio ? 1 : 0);
        WriteSeed(folder, device->source.kind == kInputKindAudio ? "audio_input.ini" : "midi_device.ini", bytes);
    }
    InputDevicesReset();
}
