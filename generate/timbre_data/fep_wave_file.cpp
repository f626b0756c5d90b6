// Fepping a rendered WAVE file for the generators (see fep_wave_file.h).
#include "fep_wave_file.h"

#include <chrono>
#include <thread>

#include "engine/fepping/fepping_state.h"
#include "engine/fepping_task.h"
#include "platform/main_queue.h"
#include "platform/system_string.h"

bool FepWaveIntoCurrentTrack(const std::string& wave) {
    FeppingStopRequested.store(0);
    const std::u16string path = Utf8ToWide(wave);
    if (!DLOpenWaveFile(path.c_str(), false, 0.0f)) return false;
    while (FeppingTaskExists.load() != 0) {
        DrainMainQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    DrainMainQueue();
    DLSourceWaveFreeBuffers(3);
    DLSourceWaveResetFormat();
    return true;
}
