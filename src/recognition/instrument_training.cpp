// Teaching and re-running recognition (see instrument_training.h). Main thread.
#include "recognition/instrument_training.h"

bool TimbreTeach(float startTime, const DLNoteData* body, uint8_t level) {
    (void)startTime;
    (void)body;
    (void)level;
    return false;
}

void DLRerunInstrumentRecognition(bool assign) { (void)assign; }
