// Engine start-up and shut-down (see engine_startup.h). Relies on app/global_locks.h for the locks,
// app/shell/document_reset.h for the reset, and the document, recognition, engine and storage
// functions each step calls. Main thread.
#include "app/shell/engine_startup.h"

#include "app/general_settings.h"
#include "app/global_locks.h"
#include "app/shell/document_reset.h"
#include "audio_io/capture/audio_capture.h"
#include "audio_io/capture/recording_start.h"
#include "audio_io/capture/usb_notification.h"
#include "audio_io/midi/midi_input_start.h"
#include "document/analysis/input_activity.h"
#include "document/harmonics/loudness_tables.h"
#include "document/notes/note_set.h"
#include "document/harmonics/sine_table.h"
#include "document/tracks/track_table.h"
#include "editor/view/smooth_view_motion.h"
#include "document/analysis/analysis_parameters.h"
#include "notation/chords/guitar_chord_database.h"
#include "notation/score/score_layout.h"
#include "recognition/instrument_list_file.h"
#include "recognition/instrument_training.h"
#include "recognition/instrument_types.h"
#include "recognition/timbre_store.h"
#include "document/effects/palette_table.h"
#include "storage/fep_list_save.h"
#include "storage/session_status.h"

void EngineStartup() {
    // The capture side's format copy and work buffers start empty and the reset below clears them
    // (DLCaptureReset); the analysis makes its tables when a run starts.
    CreateGlobalLocks();
    ClearTitleFields();
    ViewAnimationsInit();
    SineTableInit();
    // A fep in this process (a recording, an imported file) reads the loudness tables.
    DLBuildLoudnessTables();
    NoteSetsInit();
    ResetDocument(false, false, false, -1);
    DefaultInstrumentList(nullptr);
    LoadInstrumentList();
    DLTrackSetFrequencyRange(-1, 1);
    LoadChordDatabase();
    DLProbeInputDevices();
    InstallUSBNotification(DLUSBDeviceChanged, true);
}

void EngineShutdown() {
    FepListSave(nullptr, false);
    SaveSessionStatus();
    RemoveUSBNotification();
    if (CaptureRecordingFlags[kCapturingFlag] != 0 && CaptureRecordingFlags[kRecordInProgressFlag] != 0) {
        DLRecordCommand(true);
    }
    DLCloseCaptureDevice();
    DLMidiStop();
    SmoothScrollCancel();
    // The side panels' entries were freed with the panels (FreePanels) before this.
    ResetDocument(false, false, true, -1);
    DLFreeSoundPalette();
    ScoreLayout::Release();  // the score layout with its bar cache and shared splitter
    SineTableFree();
    SaveTimbreTrainingData(nullptr);  // writes nothing while training is off
    SaveInstrumentList(true);
    TimbreStoreFreeAll();
}

int32_t MaxWithCurrentTrack(int32_t index) { return index > DLCurrentTrack ? index : DLCurrentTrack; }
