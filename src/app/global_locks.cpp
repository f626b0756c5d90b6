// The application's start-up routine of the global locks (see global_locks.h): the engine's routine,
// then one row per lock of the higher subsystems, in the order of the rank table in platform/mutex.h.
// Relies on the headers that own each lock.
#include "app/global_locks.h"

#include <cstdint>

#include "audio_io/capture/audio_capture.h"
#include "audio_io/playback/wave_playback.h"
#include "audio_io/playback/transport_state.h"
#include "editor/notes/note_image_cache.h"
#include "editor/side_panels.h"
#include "gui/background_image.h"
#include "gui/popup_menu.h"
#include "document/progress_overlay.h"
#include "engine/engine_locks.h"
#include "platform/mutex.h"
#include "render/effects/effect_scratch_table.h"
#include "document/render_cache_lock.h"
#include "render/render_chunks.h"
#include "render/render_file.h"
#include "sounds/sound_lookup.h"
#include "storage/fep_list_locks.h"
#include "storage/session_status.h"

namespace {

struct RankedLock {
    MutexHandle* handle;
    int32_t rank;
};

}  // namespace

void CreateGlobalLocks() {
    CreateEngineLocks();
    const RankedLock kLocks[] = {
        {&StatusFileMutex, kLockRankStatusFile},
        {&SidePanelsMutex, kLockRankSidePanels},
        {&SoundLoadMutex, kLockRankSoundLoad},
        {&DocumentsMutex, kLockRankDocuments},
        {&PopupMenuMutex, kLockRankPopupMenu},
        {&FepListMutex, kLockRankFepList},
        {&PlaybackRestartMutex, kLockRankPlaybackRestart},
        {&PlaybackStateMutex, kLockRankPlaybackState},
        {&PlaybackMixMutex, kLockRankPlaybackMix},
        {&RenderCacheMutex, kLockRankRenderCache},
        {&RenderFileMutex, kLockRankRenderFile},
        {&NoteImageCacheMutex, kLockRankNoteImageCache},
        {&RenderTaskMutex, kLockRankRenderTask},
        {&ScratchMutex, kLockRankScratch},
        {&TextureMutex, kLockRankTexture},
        {&ProgressMutex, kLockRankProgress},
        {&CaptureFifoMutex, kLockRankCaptureFifo},
    };
    // SetMutexRank creates the mutex of a null handle first.
    for (const RankedLock& lock : kLocks) {
        SetMutexRank(lock.handle, lock.rank);
    }
    SetMutexWaitRefusal(EditMutexWaitRefused);
}
