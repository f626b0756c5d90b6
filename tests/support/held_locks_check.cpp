// The held-locks check (see held_locks_check.h). Each lock left held is reported against the test that
// ended, then let go of, so the rest of the run starts as a new process would.
#include "support/held_locks_check.h"

#include <gtest/gtest.h>

#include "audio_io/playback/transport_state.h"
#include "audio_io/playback/wave_playback.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_set.h"
#include "document/render_cache_lock.h"
#include "platform/mutex.h"
#include "render/render_file.h"
#include "storage/fep_list_locks.h"

namespace {

struct NamedLock {
    const char* name;
    MutexHandle* handle;
};

class HeldLocksCheck : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        const NamedLock locks[] = {
            {"DocumentsMutex", &DocumentsMutex},         {"FepListMutex", &FepListMutex},
            {"EditMutex", &EditMutex},                   {"SelectionMutex", &SelectionMutex},
            {"PlaybackRestartMutex", &PlaybackRestartMutex}, {"PlaybackStateMutex", &PlaybackStateMutex},
            {"PlaybackMixMutex", &PlaybackMixMutex},     {"RenderCacheMutex", &RenderCacheMutex},
            {"RenderFileMutex", &RenderFileMutex},
        };
        for (const NamedLock& lock : locks) {
            if (*lock.handle == nullptr || !MutexHeldByThisThread(lock.handle)) continue;
            ADD_FAILURE() << "the test ended with " << lock.name << " still held by the main thread";
            while (MutexHeldByThisThread(lock.handle) && ReleaseMutex(lock.handle) == 1) {
            }
        }
    }
};

}  // namespace

void InstallHeldLocksCheck() {
    testing::UnitTest::GetInstance()->listeners().Append(new HeldLocksCheck);
}
