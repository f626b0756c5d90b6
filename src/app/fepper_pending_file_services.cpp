// The shell's services of fepping queued files (see fepper_pending_file_services.h). Relies on the
// open-file queue and the FepList of storage, the question and alert boxes, the Fep options dialog, the
// media decoders and the scripting side's handler tokens. Main thread.
#include "app/fepper_pending_file_services.h"

#include "app/dialogs/fep_options_dialog.h"
#include "app/shell/alert_box.h"
#include "app/shell/yes_no_question.h"
#include "document/fep_loading.h"
#include "engine/fepper/fepper_entry_fields.h"
#include "engine/fepper/fepper_pending_files.h"
#include "media/av_import_media.h"
#include "media/feplink_log.h"
#include "media/flac_decode.h"
#include "media/mp3_decode.h"
#include "media/ogg_decode.h"
#include "media/traktor_progress.h"
#include "media/workstation_apps.h"
#include "engine/fepping_options.h"
#include "platform/message_by_key.h"
#include "platform/message_text.h"
#include "platform/wide_string.h"
#include "scripting/script_references.h"
#include "sounds/rendered_samples.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_paths.h"
#include "storage/fep_list_save.h"
#include "storage/open_file_queue.h"

namespace {

constexpr uint32_t kTitleUnits = 256;

// The items are copies in queue order, so an item's position here is the index StoreItem expects,
// as long as the queue has not changed in between. Changing an item has no effect on the queue
// until it is stored back.
std::vector<FepperPendingItem> QueueItems() {
    std::vector<FepperPendingItem> items;
    for (uint32_t i = 0; i < OpenFileQueue.count; ++i) {
        const OpenFileQueueEntry& entry = OpenFileQueue.entries[i];
        FepperPendingItem item;
        item.path = entry.path;
        item.hint = entry.extensionHint;
        // Declared inside the loop and zeroed each time, so one entry's extension cannot show up
        // in the next. The item carries both this extension and the entry's raw hint.
        char16_t extension[kOpenFileQueuePathUnits] = {};
        OpenFileQueueEntryExtension(entry, extension);
        item.extension = extension;
        item.handler = entry.scriptObject;
        item.scriptId = entry.scriptId;
        item.setting = entry.fepperSetting;
        item.duration = entry.duration;
        items.push_back(item);
    }
    return items;
}

// Only path, hint and duration go back to the queue; changes to an item's handler, script id or
// setting stay in the copy. An index past the end, as after the queue has shrunk, is ignored.
void StoreItem(uint32_t index, const FepperPendingItem& item) {
    if (index >= OpenFileQueue.count) return;
    OpenFileQueueEntry& entry = OpenFileQueue.entries[index];
    WideCopy(entry.path, kOpenFileQueuePathUnits, item.path.c_str());
    WideCopy(entry.extensionHint, kOpenFileQueuePathUnits, item.hint.c_str());
    entry.duration = item.duration;
}

bool AppendItem(const char16_t* path, const char16_t* hint) { return QueueFileToOpen(path, hint, -1, nullptr, 0, 0); }

// The first match wins, so of several Feps with the same source the one with the lowest index is
// returned; -1 means none.
int32_t FepWithSource(const char16_t* path) {
    for (uint32_t i = 0; i < FepListCount; ++i) {
        if (WideCompare(FepListEntries[i].sourcePath, path) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

void ActivateFep(int32_t index) { FepActivate(index, -1, 0); }

// The entry waits for its Fepper job: added in batch mode, so a project file that does not exist yet
// is not opened as a document.
int32_t AddFep(const FepperNewFep& fep) {
    const int32_t index = FepListAddFep(fep.fepPath.c_str(), 1, false, 0, false, false);
    // The index is not tested itself: a failed add shows up as a null entry, and the caller then
    // gets -1.
    FepListEntry* entry = FepListEntryAt(index);
    if (entry == nullptr) return -1;
    entry->viewStart = -1.0f;
    WideCopy(entry->sourcePath, kFepPathCapacity, fep.sourcePath.c_str());
    WideCopy(entry->sourceCopyName, kFepPathCapacity, fep.videoPath.c_str());
    WideCopy(entry->stemBasePath, kFepPathCapacity, fep.separationSource.c_str());
    entry->sourceSampleRate = fep.sampleRate;
    entry->sourceChannels = fep.channels;
    entry->sourceBitsPerSample = fep.bitsPerSample;
    entry->fepperBits = fep.optionWord;
    entry->duration = fep.duration;
    // The runtime fields are read as a whole, four of them changed, and the whole written back, so
    // the others keep what adding the Fep gave them.
    FepperEntryRuntime fields = FepperEntryFields(*entry);
    fields.estimateSeconds = fep.estimateSeconds;
    fields.scriptId = fep.scriptId;
    // The entry stores the token that ScriptKeepFepHandler returns in place of the script's
    // handler itself.
    fields.handlerToken = ScriptKeepFepHandler(fep.handler);
    fields.fepSetting = fep.setting;
    FepperSetEntryFields(*entry, fields);
    return index;
}

void SaveFepList() { FepListSave(nullptr, true); }

bool AskYesNoQuestion(const char16_t* text) { return AskYesNo(text) == kAnswerYes; }

bool AskStemQuestion(const char16_t* text) {
    char16_t title[kTitleUnits] = {};
    LoadString(0, "WT_QDM", title, kTitleUnits);
    return MessageBox(text, title, kAlertYesNoQuestion) == kAlertYes;
}

// Only the Media decoder is given videoPath and the chosen range; the others leave the caller's
// videoPath untouched. The switch has no default label, so a compiler can warn when a new decoder
// is not handled, and the -1 after it answers for a value outside the enumeration.
int32_t Decode(FepperDecoder decoder, const char16_t* source, const char16_t* wavePath, char16_t* videoPath) {
    switch (decoder) {
        case FepperDecoder::Mp3: return Mp3DecodeToWave(source, wavePath, 0, -1.0f, -1.0f);
        case FepperDecoder::Flac: return FlacDecodeToWave(source, kFlacNative, wavePath, 0);
        case FepperDecoder::FlacInOgg: return FlacDecodeToWave(source, kFlacInOgg, wavePath, 0);
        case FepperDecoder::Ogg: return OggDecodeToWave(source, wavePath, 0);
        case FepperDecoder::Media: return AvImportMedia(source, wavePath, videoPath, FepRangeStart, FepRangeEnd);
    }
    return -1;
}

void ShowByKey(const char* key, const char16_t* text) { ShowMessageByKey(0, key, text); }

void ReadFeplinkLog(int32_t fep) { FeplinkLogRead(fep); }

// The array holds lowest pitch, highest pitch and step, in that order: a name ending in
// ".36.60.12.40.1F.wav" gives {36, 60, 12}, value 40 and setting 31. All outputs are written only
// when the whole name parses. setting may be null, as the parser checks it; numbers and value may
// not.
bool ParseRenderedSample(const char16_t* path, uint8_t numbers[3], uint16_t* value, uint16_t* setting) {
    RenderedSampleNumbers parsed{};
    if (!DLParseRenderedSampleName(path, nullptr, nullptr, &parsed, setting)) return false;
    numbers[0] = parsed.lowestPitch;
    numbers[1] = parsed.highestPitch;
    numbers[2] = parsed.pitchStep;
    *value = parsed.slotBlocks;
    return true;
}
void ReadTraktorData(int32_t fep) { TraktorDataRead(fep); }

}  // namespace

void InstallFepperPendingFileServices() {
    // The table starts zeroed, is filled in full and then handed over in a single call, so the
    // Fepper does not see it half set. The small functions above adapt calls whose parameters or
    // results differ from what the hook takes; the rest are assigned directly.
    FepperPendingFileHooks hooks{};
    hooks.queueItems = QueueItems;
    hooks.storeItem = StoreItem;
    hooks.removeItem = RemoveOpenFileQueueEntry;
    hooks.appendItem = AppendItem;
    hooks.emptyQueue = EmptyOpenFileQueue;
    hooks.pruneFinished = FepListPruneFinished;
    hooks.fepWithSource = FepWithSource;
    hooks.activateFep = ActivateFep;
    hooks.newFepPath = FepNewFepPath;
    hooks.addFep = AddFep;
    hooks.saveFepList = SaveFepList;
    hooks.askYesNo = AskYesNoQuestion;
    hooks.askStemQuestion = AskStemQuestion;
    hooks.runOptionsDialog = ShowFepOptionsDialog;
    // This test and the parsing hook below go through the same parser, so a name accepted here
    // also yields its numbers there.
    hooks.isRenderedSample = DLIsRenderedSampleName;
    hooks.parseRenderedSample = ParseRenderedSample;
    hooks.decode = Decode;
    hooks.showMessageByKey = ShowByKey;
    hooks.readFeplinkLog = ReadFeplinkLog;
    hooks.readTraktorData = ReadTraktorData;
    hooks.workstationRunning = DawAppIsRunning;
    SetFepperPendingFileHooks(hooks);
}
