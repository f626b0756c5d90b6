// Recursive mutexes with timed waits, the process-wide lock order, and a scoped guard.
// A MutexHandle is one pointer-sized variable, null until a mutex is created in it; the shared locks
// are global handles that the program's start-up routine creates with their ranks. Waits answer 0
// when held and 0x102 on time-out. A higher subsystem may install a wait refusal that turns some
// waits away at once (the transport refuses workers the edit lock while playback is being stopped).
// Any thread may call every function here.
#pragma once

#include <cstdint>

#include "platform/task.h"

// A recursive POSIX mutex and its place in the lock order; opaque outside mutex.cpp.
struct RecursiveMutex;
using MutexHandle = RecursiveMutex*;

// Lock order. Every global lock has one rank; a thread that holds some of them takes another only
// when its rank is higher than every rank it holds (outermost first), and lets go in any order.
// Re-entering a held mutex is always fine. A thread other than the main task holds no lock of this
// table when it waits for the documents mutex; the main task inside a script call hands its locks back
// first (scripting/host/command_contexts.h). Debug builds assert the order on every successful wait.
// Each global lock is created with its rank by the program's start-up routine (app/global_locks.h;
// the Fepper program's engine/engine_locks.h).
//
//   rank  lock                 owner                             taken under it, on the main roads
//   ----  -------------------  --------------------------------  -----------------------------------
//    80   StatusFileMutex      storage/session_status.h          the FepList and documents locks (the
//                                                                FepList is read inside), side panels
//    90   SidePanelsMutex      editor/side_panels.h              the documents lock (panels read documents)
//    95   SoundLoadMutex       sounds/sound_lookup.h             the documents, FepList and edit locks (a
//                                                                sound's category Fep loaded); taken only
//                                                                by the main task holding no lock of this
//                                                                table, so a render worker (under the
//                                                                render-cache or edit lock) never loads
//                                                                a sound and renders without it
//   100   DocumentsMutex       storage/fep_list_locks.h          FepList, then the edit lock (removing
//                                                                a Fep's track, restoring an undo step)
//   105   PopupMenuMutex       gui/popup_menu.h                  nothing (taken after the documents lock
//                                                                while a popup menu opens; a menu
//                                                                window's frame draws its items under it)
//   110   FepListMutex         storage/fep_list_locks.h          the edit lock (a removed Fep's track)
//   120   PlaybackRestartMutex audio_io/playback/transport_state.h the edit lock (a script's edits sorted),
//                                                                the player's state lock (stop, end);
//                                                                so whatever stops playback (the full
//                                                                document reset) runs outside the edit lock
//   130   PlaybackStateMutex   audio_io/playback/wave_playback.h the mix lock (tried), then the
//                                                                render-cache lock (the output callback)
//   140   PlaybackMixMutex     audio_io/playback/wave_playback.h the render-cache lock (the mixer)
//   200   InputMutex           engine/fepping/engine_mutexes.h   the wave file, the worker table (a
//                                                                capture block read and handed on)
//   210   WaveFileMutex        engine/fepping/engine_mutexes.h   nothing
//   220   WorkerMutex          engine/fepping/engine_mutexes.h   the section table (store turns)
//   230   SectionMutex         engine/fepping/engine_mutexes.h   nothing
//   300   SliceStoreMutex      document/notes/slice_store.h            layer caches, the edit lock, note
//                                                                images (notes built from slices)
//   310   LayerCacheMutex      engine/fepping/engine_mutexes.h   the edit lock (section seams joined)
//   400   EditMutex            document/selection/edit_lock.h              the render-cache lock, always
//   410   RenderCacheMutex     document/render_cache_lock.h      note images (note passes), the playing
//                                                                preview copy (index shifts, the mixer),
//                                                                the effect scratch slots (the mixer)
//   420   RenderFileMutex      document/render_file_lock.h       nothing
//   430   NoteImageCacheMutex  document/notes/note_image_cache_lock.h  the playing preview copy (note passes)
//   440   SelectionMutex       document/notes/note_set.h               nothing
//   450   RenderTaskMutex      render/render_chunks.h            nothing
//   460   ScratchMutex         render/effects/effect_scratch_table.h   nothing
//   500   DLHandoverMutex      engine/analysis/block_handover.h  nothing
//   510   GroupIdMutex         engine/analysis/group_ids.h       nothing
//   520   DLRegionIdMutex      engine/segmentation/region_ids.h  nothing
//   580   TextureMutex         gui/toolkit/background_texture.h  nothing
//   590   ProgressMutex        document/progress_overlay.h       nothing (workers report progress
//                                                                while holding any lock above)
//   595   CaptureFifoMutex     audio_io/capture/audio_capture.h  nothing (one append or take-all)
//   600   MouseStateMutex      platform/mouse_tracking.h         nothing
enum LockRank : int32_t {
    kLockRankNone = 0,  // not in the order: never checked (local mutexes)
    kLockRankStatusFile = 80,
    kLockRankSidePanels = 90,
    kLockRankSoundLoad = 95,
    kLockRankDocuments = 100,
    kLockRankPopupMenu = 105,
    kLockRankFepList = 110,
    kLockRankPlaybackRestart = 120,
    kLockRankPlaybackState = 130,
    kLockRankPlaybackMix = 140,
    kLockRankInput = 200,
    kLockRankWaveFile = 210,
    kLockRankWorker = 220,
    kLockRankSection = 230,
    kLockRankSliceStore = 300,
    kLockRankLayerCache = 310,
    kLockRankEdit = 400,
    kLockRankRenderCache = 410,
    kLockRankRenderFile = 420,
    kLockRankNoteImageCache = 430,
    kLockRankSelection = 440,
    kLockRankRenderTask = 450,
    kLockRankScratch = 460,
    kLockRankHandover = 500,
    kLockRankGroupId = 510,
    kLockRankRegionId = 520,
    kLockRankTexture = 580,
    kLockRankProgress = 590,
    kLockRankCaptureFifo = 595,
    kLockRankMouseState = 600,
};

// Whether the calling thread's new wait on the mutex is turned away at once (the wait answers
// 0x102 without trying, and nothing changes). A higher subsystem installs one at start-up, before
// other threads run; with none installed (the default) no wait is refused. The refusal runs on the
// waiting thread and must not wait for a mutex itself.
using MutexWaitRefusal = bool (*)(MutexHandle mutex);

// Installs the wait refusal (null removes it) and returns the one it replaces.
MutexWaitRefusal SetMutexWaitRefusal(MutexWaitRefusal refusal);

// Allocates a recursive mutex and stores it in *handle. A mutex already in the handle is not looked
// at (the caller creates each handle once). When the mutex cannot be made, *handle is left null.
void CreateRecursiveMutex(MutexHandle* handle);

// Destroys the handle's mutex when there is one and sets the handle to null. Returns the result of
// the destruction: 0 on success and for a null handle; an error code (EBUSY) when the mutex is held,
// and the mutex and the handle then stay as they were. No thread may wait for the mutex.
int32_t DestroyMutex(MutexHandle* handle);

// Takes the handle's mutex, creating it first when the handle is null (creation is not guarded: a
// handle that several threads use is created before the second thread can reach it).
// timeoutMs: 0x7fffffff blocks until held; 0 or less tries once; otherwise one try, then one try
// every 10 ms until timeoutMs have passed (a wait may last up to about 10 ms beyond it).
// Returns 0 when the calling thread now holds the mutex (once more, when it already did: release
// it once per successful wait), kWaitTimeout (0x102) when it does not, or at once when the installed
// wait refusal turns the wait away.
int32_t WaitForMutex(MutexHandle* handle, int32_t timeoutMs);

// Releases one hold of the handle's mutex. Returns 1 when it was unlocked, 0 for a null handle or
// when the calling thread does not hold the mutex (nothing changes). So a release matching a refused
// wait is skipped, and a thread that really holds the mutex always lets go of it.
int32_t ReleaseMutex(MutexHandle* handle);

// Gives the handle's mutex its place in the lock order (a LockRank), creating the mutex first when
// the handle is null. Done once, where the shared lock is created, before other threads use it.
void SetMutexRank(MutexHandle* handle, int32_t rank);

// True when the calling thread holds the handle's mutex (taken through WaitForMutex). For asserts.
bool MutexHeldByThisThread(MutexHandle* handle);

// True when the calling thread may take the handle's mutex now without breaking the lock order:
// the mutex has no rank, or the thread holds it already, or every ranked mutex the thread holds has a
// lower rank; and, for the documents mutex on a thread other than the main task, the thread holds no
// ranked mutex at all. WaitForMutex asserts it in debug builds.
bool MutexOrderAllows(MutexHandle* handle);

// Holds a mutex for one scope: waits in the constructor and, when the wait succeeded, releases in the
// destructor, so every return path lets go. Check IsHeld() after a wait with a time-out.
class MutexGuard {
public:
    explicit MutexGuard(MutexHandle* handle, int32_t timeoutMs = kWaitForever);
    ~MutexGuard();
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

    bool IsHeld() const { return isHeld; }
    // Releases early; the destructor then does nothing.
    void Release();

private:
    MutexHandle* handle;
    bool isHeld;
};
