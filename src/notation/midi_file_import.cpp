// Opening a standard MIDI file as a new Fep (see midi_file_import.h).
#include "notation/midi_file_import.h"

#include <cstdio>

#include "app/document_title.h"
#include "audio_io/input_activity.h"
#include "audio_io/midi/midi_live_port_cntrl.h"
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
#include "notation/midi_file_reading.h"
#include "platform/file_layer.h"
#include "platform/message_by_key.h"
#include "platform/message_text.h"
#include "recognition/fep_recognition_hooks.h"
#include "storage/fep_file_commands.h"

namespace {

// Plays one event of the second pass into the main MIDI controller's recorder.
void RecordEvent(const MidiImportEvent& event, void* /*context*/) {
    MIDILivePortCntrl& controller = MainMidiController();
    switch (event.kind) {
        case MidiImportEventKind::TrackStart:
            controller.StartRecorder();
            break;
        case MidiImportEventKind::NoteOn:
            controller.NoteOn(event.channel, event.key, event.value, event.seconds);
            break;
        case MidiImportEventKind::NoteOff:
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
    const float length =
        MidiTicksToSeconds(summary.latestNoteTick, summary.ticksPerSecond, summary.ticksPerQuarter, summary.tempo);
    const MidiImportBars bars = MidiImportBarsFor(summary, length);
    DLSetTimeSignature(summary.numerator, summary.denominator);
    record->startTime = 0.0f;
    if (bars.count > 0) DLExtendTrack(0.0f, static_cast<float>(bars.count * static_cast<double>(bars.length)));
    for (uint32_t k = 1; k <= bars.count; ++k) {
        DLSetBarLine(k - 1, track, static_cast<float>(k * static_cast<double>(bars.length)));
    }
    record->barCount = bars.count;
    FepStoreDurationAndTempo();
    const float end = bars.count > 0 ? static_cast<float>(bars.count * static_cast<double>(bars.length))
                                     : static_cast<float>(DLTrackDuration(track));
    if (const char* key = PlayMidiFileEvents(file, summary, end, RecordEvent, nullptr); key != nullptr) {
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
    return 1;
}
