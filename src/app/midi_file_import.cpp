// Opening a standard MIDI file as a new Fep (see midi_file_import.h).
#include "app/midi_file_import.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "document/document_title.h"
#include "audio_io/midi/midi_live_port_cntrl.h"
#include "audio_io/midi/midi_recorder.h"
#include "document/timing/bar_lines.h"
#include "document/feps/fep_loading.h"
#include "document/feps/fep_view_state.h"
#include "document/analysis/input_activity.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "storage/note_clipboard.h"
#include "document/progress_overlay.h"
#include "notation/drum_keys.h"
#include "notation/midi_file_reading.h"
#include "platform/file_layer.h"
#include "platform/message_by_key.h"
#include "platform/message_text.h"
#include "recognition/fep_recognition_hooks.h"
#include "app/commands/fep_file_commands.h"
#include "storage/fep_list_lookup.h"

namespace {

// Sounding time a file's notes may hold in all, seconds: an hour, or half a minute a note when the file
// has more notes. A note's body grows with its length, so a file of a few dozen bytes holding a handful
// of keys for hours at the slowest tempo would ask for gigabytes; music averages far less a note.
constexpr double kMinNoteSecondsBudget = 3600.0;
constexpr double kNoteSecondsPerNote = 30.0;

// The note-ons of each key of the current file track whose note-offs are still to come. The recorder
// keeps one note a key; a second note-on of a sounding key ends the sounding note there and starts its
// own, and the key's notes end at its last outstanding note-off. Beside them, the sounding time the
// notes have taken so far against the file's budget; once it is spent the held notes end there and
// the rest of the file is passed over.
struct SoundingKeys {
    uint32_t count[128] = {};
    uint32_t keysDown = 0;     // keys with a count above 0
    float lastTime = 0.0f;     // time of the current track's latest event, seconds
    double noteSeconds = 0.0;  // sounding time of every note so far, all tracks
    double budget = 0.0;
    bool cut = false;
};

// Counts the held keys' time up to the event at time; false (the held notes ended where the budget ran
// out, the import cut) when that would overspend the budget.
bool WithinNoteBudget(SoundingKeys& sounding, float time, MIDILivePortCntrl& controller) {
    const double elapsed = std::max(0.0, static_cast<double>(time) - sounding.lastTime);
    const double grown = elapsed * sounding.keysDown;
    if (sounding.noteSeconds + grown <= sounding.budget) {
        sounding.noteSeconds += grown;
        sounding.lastTime = std::max(sounding.lastTime, time);
        return true;
    }
    const double left = std::max(0.0, sounding.budget - sounding.noteSeconds);
    const auto end = static_cast<float>(sounding.lastTime + left / sounding.keysDown);
    for (uint32_t key = 0; key < 128; ++key) {
        if (sounding.count[key] > 0) controller.NoteOff(0, key, end);
    }
    sounding.cut = true;
    return false;
}

// Plays one event of the second pass into the main MIDI controller's recorder.
void RecordEvent(const MidiImportEvent& event, void* context) {
    MIDILivePortCntrl& controller = MainMidiController();
    SoundingKeys& sounding = *static_cast<SoundingKeys*>(context);
    if (sounding.cut) return;
    const uint32_t key = event.key & 0x7F;
    if (event.kind != MidiImportEventKind::TrackStart && event.kind != MidiImportEventKind::Name &&
        !WithinNoteBudget(sounding, event.seconds, controller)) {
        return;
    }
    switch (event.kind) {
        case MidiImportEventKind::TrackStart:
            controller.StartRecorder();
            std::fill(std::begin(sounding.count), std::end(sounding.count), 0u);
            sounding.keysDown = 0;
            sounding.lastTime = 0.0f;
            break;
        case MidiImportEventKind::NoteOn:
            if (sounding.count[key] > 0) controller.NoteOff(event.channel, event.key, event.seconds);
            if (sounding.count[key]++ == 0) ++sounding.keysDown;
            if (event.channel == kMidiDrumChannel) {
                // A General MIDI drum: a percussion note in the drum layer of its key's family.
                MidiRecorder& recorder = controller.Recorder();
                const std::u16string trackName = recorder.LayerName();
                recorder.SetLayerName(DrumLayerNameForKey(key));
                recorder.SetPercussion(true);
                controller.NoteOn(event.channel, event.key, event.value, event.seconds);
                recorder.SetPercussion(false);
                recorder.SetLayerName(trackName.c_str());
                break;
            }
            controller.NoteOn(event.channel, event.key, event.value, event.seconds);
            break;
        case MidiImportEventKind::NoteOff:
            if (sounding.count[key] > 1) {
                --sounding.count[key];
                break;
            }
            if (sounding.count[key] > 0) --sounding.keysDown;
            sounding.count[key] = 0;
            controller.NoteOff(event.channel, event.key, event.seconds);
            break;
        case MidiImportEventKind::PolyPressure:
            controller.PolyPressure(event.channel, event.key, event.value, event.seconds);
            break;
        case MidiImportEventKind::PitchBend:
            controller.PitchBend(event.channel, event.bend, event.seconds);
            break;
        case MidiImportEventKind::Name:
            controller.Recorder().SetLayerName(event.name);
            break;
    }
}

int32_t Fail(std::FILE* file, bool progress, const char* key) {
    std::fclose(file);
    if (progress) EndProgress();
    ShowMessageByKey(0, key);
    return 0;
}

}  // namespace

int32_t PrepareMidiImport(const char16_t* path) {
    if (InputLayerTrack >= 0 || CaptureRecordingFlags[0] != 0 || CaptureRecordingFlags[1] != 0) {
        ShowMessageByKey(0, "ER_DLcapturing");
        return 0;
    }
    if (FeppingInProgress) {
        ShowMessageByKey(0, "ER_DLopening");
        return 0;
    }
    return FepCreate(path, 1, 0, 0) >= 0 ? 1 : 0;
}

int32_t OpenMidiFile(const char16_t* path) {
    if (PrepareMidiImport(path) != 1) return 0;
    const uint32_t fepId = CurrentFepId();
    if (ImportMidiFile(path) == 1) return 1;
    // A file refused before any of its notes was read leaves no empty, unsaved Fep behind.
    const DLTrack* record = DLTrackRecord(-1);
    if (fepId != 0 && CurrentFepId() == fepId && record != nullptr && record->noteLists[0].count == 0) {
        FepDeleteById(fepId, 1, 1);
    }
    return 0;
}

int32_t ImportMidiFile(const char16_t* path) {
    std::FILE* file = OpenFile(path, kFileModeRead, true, 0);
    if (file == nullptr) return 0;
    MidiFileSummary summary;
    if (const char* key = ReadMidiFileSummary(file, &summary); key != nullptr) return Fail(file, false, key);
    if (DLCurrentTrack < 0) DLCurrentTrack = 0;
    const int32_t track = DLCurrentTrack;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return Fail(file, false, kMidiBadFileKey);

    char16_t text[256] = {};
    LoadString(0, "MGS_DLopeningmidi", text, 256);
    BeginProgress(text, 0, 0, 0, false, -1);
    const auto length = static_cast<float>(MidiTickSeconds(summary, summary.latestNoteTick));
    const MidiImportBars bars = MidiImportBarsFor(summary, length);
    DLSetTimeSignature(summary.numerator, summary.denominator);
    record->startTime = 0.0f;
    if (bars.count > 0) DLExtendTrack(0.0f, bars.lines.back());
    for (uint32_t k = 1; k <= bars.count; ++k) DLSetBarLine(k - 1, track, bars.lines[k - 1]);
    record->barCount = bars.count;
    FepStoreDurationAndTempo();
    const float end = bars.count > 0 ? bars.lines.back() : static_cast<float>(DLTrackDuration(track));
    SoundingKeys sounding;
    sounding.budget = std::max(kMinNoteSecondsBudget, kNoteSecondsPerNote * summary.noteCount);
    if (const char* key = PlayMidiFileEvents(file, summary, end, RecordEvent, &sounding); key != nullptr) {
        return Fail(file, true, key);
    }
    std::fclose(file);
    if (NoteSelectionSet != nullptr) {
        NoteSelectionSet->start = record->startTime;
        NoteSelectionSet->end = record->startTime;
    }
    DLSortNotes(0, track, 1, 0, 0, true);
    DLAssignStemsToLayers(track);
    SaveCurrentFepCommand();
    EndProgress();
    SetDocumentTitles(path);
    // The notes read before the budget ran out stay; the user learns the file was not read whole.
    if (sounding.cut) ShowMessageByKey(0, "ER_noloadprop");
    return 1;
}
