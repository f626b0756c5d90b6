// The FepList's copy of project track headers (see fep_track_headers.h).
// Main thread.
#include "document/fep_track_headers.h"

#include "platform/wide_string.h"
#include "storage/fep_list.h"

// Copies one project track header, passed as loose values, into a FepList record. The entry is
// looked up first; null keys and texts then become zeros and empty texts, so the copies below need
// no tests of their own. The sign of cut decides whether the entry's own fields or one element of
// its cuts array receives the values.
void FepListStoreTrackHeader(int32_t entry, int32_t cut, const uint16_t* startKey, const uint16_t* endKey,
                             const char16_t* name, uint32_t cutAttribute, const char16_t* sourceName,
                             int64_t fingerprint, float duration, float tempo, float tempoCopy) {
    FepListEntry* record = FepListEntryAt(entry);
    if (record == nullptr) return;
    const uint16_t noKey[2] = {0, 0};
    if (startKey == nullptr) startKey = noKey;
    if (endKey == nullptr) endKey = noKey;
    if (name == nullptr) name = u"";
    if (sourceName == nullptr) sourceName = u"";
    if (cut < 0) {
        record->duration = duration;
        record->startKey[0] = startKey[0];
        record->startKey[1] = startKey[1];
        record->endKey[0] = endKey[0];
        record->endKey[1] = endKey[1];
        // The first non-empty name stays, whereas the FepCut branch below replaces its name on
        // each call.
        if (record->name[0] == 0) WideCopy(record->name, kFepNameCapacity, name);
        if (tempo != 0.0f) record->tempo = tempo;
        if (tempoCopy != 0.0f) record->tempoCopy = tempoCopy;
        if (record->sourceCopyName[0] == 0) WideCopy(record->sourceCopyName, kFepPathCapacity, sourceName);
        return;
    }
    // cut is zero or more here, so this test makes the index below valid.
    if (cut >= record->cutCount || record->cuts == nullptr) return;
    FepCutEntry& cutRecord = record->cuts[cut];
    cutRecord.duration = duration;
    cutRecord.startKey[0] = startKey[0];
    cutRecord.startKey[1] = startKey[1];
    WideCopy(cutRecord.name, kFepCutNameCapacity, name);
    cutRecord.tags = cutAttribute;
    cutRecord.fingerprint = fingerprint;
    if (tempo != 0.0f) cutRecord.tempo = tempo;
}
