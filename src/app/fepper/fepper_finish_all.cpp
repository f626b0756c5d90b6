// Finishing every queued Fepper job (see fepper_finish_all.h). Relies on scripting/host/yes_no_question.h
// for the question and engine/fepper/ for the queue file and its entries.
#include "app/fepper/fepper_finish_all.h"

#include <cstdint>
#include <cstdio>

#include "engine/fepper/fepper_queue_entry.h"
#include "engine/fepper/fepper_queue_file.h"
#include "scripting/host/yes_no_question.h"

bool FepperFinishAll() {
    if (AskYesNo(u"This will finish all Fepping.\n\nDo you want to proceeed?") != kAnswerYes) return false;
    FILE* file = nullptr;
    if (!FepperQueueLoad(&file)) return false;
    for (uint32_t i = 0; i < FepperQueueCount; ++i) FepperQueueEntries[i].flags |= kFepperJobFinishNow;
    return FepperQueueSave(file);
}
