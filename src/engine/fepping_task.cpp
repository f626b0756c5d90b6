// The fepping task's entry. So far it only records each call in a list kept for the life of the
// process (see fepping_task.h); the task, its input stage and the analysis workers come with the
// engine. Main thread; the list is not locked.
#include "engine/fepping_task.h"

namespace {

std::vector<OpenWaveFileCall>& Calls() {
    static std::vector<OpenWaveFileCall> calls;
    return calls;
}

}  // namespace

bool DLOpenWaveFile(const char16_t* path, bool storeUndo, float startTime) {
    // Interim: records the call; no fepping task is started.
    Calls().push_back({path != nullptr ? std::u16string(path) : std::u16string(), storeUndo, startTime});
    return true;
}

const std::vector<OpenWaveFileCall>& RecordedOpenWaveFileCalls() {
    // Interim: test access to the recorded calls.
    return Calls();
}

void ClearRecordedOpenWaveFileCalls() {
    // Interim: test access to the recorded calls.
    Calls().clear();
}
