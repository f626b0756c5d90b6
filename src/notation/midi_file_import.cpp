// Opening a standard MIDI file as a new Fep (see midi_file_import.h).
#include "notation/midi_file_import.h"

#include <cstdio>
#include <string>

#include "app/document_title.h"
#include "audio_io/input_activity.h"
#include "audio_io/midi/midi_live_port_cntrl.h"
#include "audio_io/midi/midi_recorder.h"
#include "document/bar_lines.h"
#include "document/fep_loading.h"
#include "document/fep_view_state.h"
#include "document/note_set.h"
#include "document/note_sorting.h"
#include "document/note_visibility.h"
#include "document/track_extent.h"
#include "document/track_table.h"
#include "document/track_tempo.h"
#include "document/track_time_range_edits.h"
#include "gui/progress_overlay.h"
#include "notation/drum_keys.h"
#include "notation/midi_file_reading.h"
#include "platform/file_layer.h"
#include "platform/message_by_key.h"
#include "platform/message_text.h"
#include "recognition/fep_recognition_hooks.h"
#include "storage/fep_file_commands.h"
#include "storage/fep_list_lookup.h"

namespace {

// The note-ons of each key of the current file track whose note-offs are still to come. The recorder
// keeps one note a key; a second note-on of a sounding key ends the sounding note there and starts its
// own, and the key's notes end at its last outstanding note-off.
struct SoundingKeys {
    // Indexed by key alone, so note-ons of one key on different channels of a track share a count.
    uint32_t count[128] = {};
};

// Plays one event of the second pass into the main MIDI controller's recorder.
void RecordEvent(const MidiImportEvent& event, void* context) {
    MIDILivePortCntrl& controller = MainMidiController();
    SoundingKeys& sounding = *static_cast<SoundingKeys*>(context);
    // The mask keeps the index inside the 128 counts; the controller still gets the key as read.
    const uint32_t key = event.key & 0x7F;
    switch (event.kind) {
        case MidiImportEventKind::TrackStart:
            controller.StartRecorder();
            // Counts start afresh with each track, so a note one track left without its note-off
            // cannot hold back the note-offs of the next.
            sounding = SoundingKeys{};
            break;
        case MidiImportEventKind::NoteOn:
            // For On, On, Off, Off of one key, the second On ends the first note at its own time
            // and raises the count to 2. The first Off then only lowers it to 1, and the second
            // Off ends the second note.
            if (sounding.count[key] > 0) controller.NoteOff(event.channel, event.key, event.seconds);
            ++sounding.count[key];
            if (event.channel == kMidiDrumChannel) {
                // A General MIDI drum: a percussion note in the drum layer of its key's family.
                MidiRecorder& recorder = controller.Recorder();
                // The drum layer's name is lent to this one note. The track's own name is kept in
                // a separate string and put back afterwards, so that later notes on other channels
                // still go to the track's layer.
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
            // Reached with a count of 1 or 0: a note-off without a counted note-on is still passed
            // on, and the count stays at 0 rather than wrapping.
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
            // Track names and program names both arrive as this kind, so the later of the two in
            // the file names the notes that follow it.
            controller.Recorder().SetLayerName(event.name);
            break;
    }
}

// Ends a failed import: it takes over closing the file, so callers must not touch the stream
// afterwards. Pass progress as true only once BeginProgress has run.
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
    // Remembered so that the clean-up below deletes only the Fep just created, and only while it
    // is still the current one.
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
    // The whole first pass runs before the track is changed, so a file refused here leaves metre,
    // bars and notes as they were.
    if (const char* key = ReadMidiFileSummary(file, &summary); key != nullptr) return Fail(file, false, key);
    if (DLCurrentTrack < 0) DLCurrentTrack = 0;
    const int32_t track = DLCurrentTrack;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return Fail(file, false, kMidiBadFileKey);

    char16_t text[256] = {};
    LoadString(0, "MGS_DLopeningmidi", text, 256);
    BeginProgress(text, 0, 0, 0, false, -1);
    // Counts only for files with a time code division; otherwise the bars are walked in ticks up
    // to the latest note.
    const auto length = static_cast<float>(MidiTickSeconds(summary, summary.latestNoteTick));
    const MidiImportBars bars = MidiImportBarsFor(summary, length);
    DLSetTimeSignature(summary.numerator, summary.denominator);
    record->startTime = 0.0f;
    if (bars.count > 0) DLExtendTrack(0.0f, bars.lines.back());
    // Bar lines are indexed from 0 and mark bar ends: index 0 is the end of bar 1, and the track's
    // start has no line of its own.
    for (uint32_t k = 1; k <= bars.count; ++k) DLSetBarLine(k - 1, track, bars.lines[k - 1]);
    record->barCount = bars.count;
    FepStoreDurationAndTempo();
    // The last bar line bounds the second pass: note-ons after it are dropped and other events are
    // pulled back to it. Without bars, the track's duration takes its place.
    const float end = bars.count > 0 ? bars.lines.back() : static_cast<float>(DLTrackDuration(track));
    SoundingKeys sounding;
    if (const char* key = PlayMidiFileEvents(file, summary, end, RecordEvent, &sounding); key != nullptr) {
        // Notes recorded before the failure stay in the track, which is why OpenMidiFile tests the
        // note count before deleting the Fep.
        return Fail(file, true, key);
    }
    std::fclose(file);
    if (NoteSelectionSet != nullptr) {
        // Start and end both go to the track's start, which leaves the selection's time range
        // empty.
        NoteSelectionSet->start = record->startTime;
        NoteSelectionSet->end = record->startTime;
    }
    DLSortNotes(0, track, 1, 0, 0, true);
    DLAssignStemsToLayers(track);
    SaveCurrentFepCommand();
    EndProgress();
    SetDocumentTitles(path);
    return 1;
}
