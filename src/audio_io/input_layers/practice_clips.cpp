// Practice clips (see practice_clips.h).
#include "audio_io/input_layers/practice_clips.h"

#include "app/shell/startup_flags.h"
#include "audio_io/input_activity.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/live_note_input.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/input_layers/metronome_clicks.h"
#include "audio_io/midi/midi_live_port_cntrl.h"
#include "audio_io/playback/playback_position.h"
#include "audio_io/playback/playback_state.h"
#include "audio_io/playback/transport.h"
#include "document/edit_lock.h"
#include "document/layer_record.h"
#include "document/track_beats.h"
#include "document/track_table.h"
#include "sounds/layer_sounds.h"

bool PracticeTakeRecording = false;

namespace {

// A layer changed by live input since the take started.
constexpr uint32_t kLayerChangedByInput = 0x1000;
constexpr double kTakeEndBeats = 1.5;

}  // namespace

int32_t DLRecordPracticeClip(InputDevice* device) {
    if (AppIsActive == 0) return -1;
    DLLiveNoteTable.clear();
    PlayingAlong = DLIsPlaying(1, nullptr, nullptr) && !PlaybackPreviewing.load() ? 1 : 0;
    if (PlayingAlong == 0) return -1;
    DLLayer* layer = DLInputLayerOfDevice(device);
    const float t = DLPlaybackTime(0);
    const int32_t track = DLCurrentTrack;
    DLTrack* record = DLTrackRecord(track);
    if (layer == nullptr || record == nullptr || t >= kNoPlaybackTime) return -1;

    DLDefaultKeySettings(device, layer->id);
    DLEnsureLayerSound(layer, false);
    layer->flags &= ~kLayerChangedByInput;
    PendingLayerRefreshTime = -1.0f;
    PendingExtentEnd = -1.0f;
    FinishRequested = 0;
    DLSetInputLayerMode(true, false);
    {
        EditLockGuard lock;
        TimedStop = static_cast<float>(t + kTakeEndBeats * DLTrackBeatDuration(t, track));
        DLLiveNoteTable.reserve(512);
        FirstLiveNoteIndex = static_cast<int32_t>(record->noteLists[0].count);
        InputLayerTrack = track;
    }
    DLFreeClickNotes();
    if (device != nullptr && device->portController != nullptr) device->portController->ResetMpeState();
    PlayPosition = static_cast<int32_t>(t * 100.0f);
    return 1;
}
