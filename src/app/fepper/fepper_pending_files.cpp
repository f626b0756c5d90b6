// Fepping the files of the open-file queue (see fepper_pending_files.h). Relies on the queue file, the
// options and presets, the estimate, the helper processes and the wave checks of the engine, the
// open-file queue and the FepList of storage, the question and alert boxes, the Fep options dialog, the
// media decoders and the scripting side's handler tokens. Main thread.
#include "app/fepper/fepper_pending_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/dialogs/fep_options_dialog.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/yes_no_question.h"
#include "app/activation/fep_activation.h"
#include "engine/fepper/fepper_entry_fields.h"
#include "app/fepper/fepper_estimate.h"
#include "app/fepper/fepper_helpers.h"
#include "engine/fepper/fepper_processes.h"
#include "engine/fepper/fepper_options.h"
#include "app/fepper/fepper_presets.h"
#include "engine/fepper/fepper_queue_entry.h"
#include "engine/fepper/fepper_queue_file.h"
#include "app/fepper/fepper_separation_folders.h"
#include "app/fepper/fepper_stem_kinds.h"
#include "app/fepper/fepper_stem_merge.h"
#include "engine/fepping/wave_checks.h"
#include "engine/fepping_options.h"
#include "media/av_import_media.h"
#include "app/exports/feplink_log.h"
#include "media/flac_decode.h"
#include "app/mp3_decode.h"
#include "media/ogg_decode.h"
#include "app/exports/traktor_data_file.h"
#include "app/exports/workstation_apps.h"
#include "platform/collation.h"
#include "platform/editor_setting_values.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/message_by_key.h"
#include "platform/message_text.h"
#include "platform/path_strings.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"
#include "scripting/script_references.h"
#include "app/fepper/rendered_samples.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "document/feps/fep_list_paths.h"
#include "storage/fep_list_save.h"
#include "storage/open_file_queue.h"

namespace {

// One waiting file of the open-file queue as the Fepper sees it.
struct FepperPendingItem {
    std::u16string path;       // the file
    std::u16string hint;       // its kind when path has no extension (".wav"); else empty
    std::u16string extension;  // the extension to go by: path's, else hint's, else the sniffed kind's
    void* handler = nullptr;   // the FepScript's fep handler (the queue holds it), or null
    uint32_t scriptId = 0;     // the FepScript that queued it; 0 none
    uint16_t setting = 0;      // the FepScript's instrument id; 0 none
    float duration = 0.0f;     // seconds of audio; 0 until measured
};

// What a new Fep of a queued file carries into its FepList entry.
struct FepperNewFep {
    std::u16string fepPath;           // its project file
    std::u16string sourcePath;        // the file it is made from (the undecoded one when decoded)
    std::u16string videoPath;         // the video source of a decoded movie; empty when none
    std::u16string separationSource;  // the WAVE file a pre-separation reads; empty when none
    uint32_t optionWord = 0;          // the separation option word
    float duration = 0.0f;            // seconds of audio
    float estimateSeconds = 0.0f;     // the whole fep's estimated time
    uint32_t scriptId = 0;            // the FepScript that waits for it; 0 none
    void* handler = nullptr;          // that script's fep handler (the queue's reference); null none
    uint16_t setting = 0;             // the FepScript's instrument id
    int32_t sampleRate = 0;           // the WAVE file's format
    int16_t channels = 0;
    int16_t bitsPerSample = 0;
};

// Results of the decoders that FepperDecodeSourceToWave hands a source to.
enum class FepperDecoder : int32_t { Mp3, Flac, FlacInOgg, Ogg, Media };

constexpr uint32_t kTitleUnits = 256;

std::vector<FepperPendingItem> QueueItems() {
    std::vector<FepperPendingItem> items;
    for (uint32_t i = 0; i < OpenFileQueue.count; ++i) {
        const OpenFileQueueEntry& entry = OpenFileQueue.entries[i];
        FepperPendingItem item;
        item.path = entry.path;
        item.hint = entry.extensionHint;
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

void StoreItem(uint32_t index, const FepperPendingItem& item) {
    if (index >= OpenFileQueue.count) return;
    OpenFileQueueEntry& entry = OpenFileQueue.entries[index];
    WideCopy(entry.path, kOpenFileQueuePathUnits, item.path.c_str());
    WideCopy(entry.extensionHint, kOpenFileQueuePathUnits, item.hint.c_str());
    entry.duration = item.duration;
}

bool AppendItem(const char16_t* path, const char16_t* hint) { return QueueFileToOpen(path, hint, -1, nullptr, 0, 0); }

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
    FepperEntryRuntime fields = FepperEntryFields(*entry);
    fields.estimateSeconds = fep.estimateSeconds;
    fields.scriptId = fep.scriptId;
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

bool OptionsDialogOpen = false;
// The disk-space warning of the options is shown once a run.
bool DiskSpaceWarned = false;

constexpr uint32_t kPathUnits = 1024;
constexpr float kUnknownDurationSeconds = 240.0f;

bool StartsWith(const std::u16string& path, const char16_t* prefix) {
    char16_t name[kPathStringCapacity] = {};
    SplitPathAtLastSlash(path.c_str(), nullptr, name);
    return _wcsnicoll(name, prefix, std::char_traits<char16_t>::length(prefix)) == 0;
}

bool SameExtension(const std::u16string& extension, const char16_t* known) {
    return _wcsicoll(extension.c_str(), known) == 0;
}

bool IsWave(const FepperPendingItem& item) { return SameExtension(item.extension, u".wav"); }

// What the walk over the items found.
struct Survey {
    bool fromHost = false;
    bool renders = false;
    bool traktor = false;
    bool stopped = false;
};

Survey SurveyItems(std::vector<FepperPendingItem>& items) {
    Survey survey;
    for (FepperPendingItem& item : items) {
        survey.fromHost = survey.fromHost || StartsWith(item.path, u"[From Pro Tools]") ||
                          StartsWith(item.path, u"[From FepLink]");
        survey.renders = survey.renders || DLIsRenderedSampleName(item.path.c_str());
        survey.traktor = survey.traktor || FileExists((item.path + u".traktor").c_str()) == 1;
        if (!FepperIsFeppableExtension(item.extension.c_str())) continue;
        if (!IsWave(item) || DLCheckWaveFile(item.path.c_str(), true)) {
            survey.stopped = true;
            break;
        }
    }
    return survey;
}

bool EveryNameIsAStem(const std::vector<FepperPendingItem>& items) {
    return !items.empty() && std::all_of(items.begin(), items.end(), [](const FepperPendingItem& item) {
        return FepperStemKindFromName(item.path.c_str()) != kStemKindNone;
    });
}

// The items and what this call remembers of each: the undecoded source and a decoded movie's copy.
struct Pending {
    std::vector<FepperPendingItem> items;
    std::vector<std::u16string> undecoded;
    std::vector<std::u16string> video;

    void Drop(uint32_t index) {
        RemoveOpenFileQueueEntry(index);
        items.erase(items.begin() + index);
        undecoded.erase(undecoded.begin() + index);
        video.erase(video.begin() + index);
    }
};

// A decoded media file's numbered track files, as the media import names them.
std::u16string TrackWavePath(const char16_t* wavePath, uint32_t track) {
    char16_t title[kPathStringCapacity] = {};
    GetFileTitleNoExt(title, wavePath);
    char16_t name[kPathStringCapacity + 16] = {};
    fb_swprintf(name, kPathStringCapacity + 16, u"%s%u.wav", title, track);
    char16_t path[kPathUnits] = {};
    GetFepWavesPath(path, name);
    return path;
}

// Step 8: every recognised item is decoded to an acceptable WAVE file or dropped; the track files of a
// media file with several audio tracks are remembered for the queue. False when nothing is kept.
bool DecodeItems(Pending& pending, std::vector<std::u16string>* trackFiles, std::vector<std::u16string>* trackVideos) {
    bool kept = false;
    for (uint32_t i = 0; i < pending.items.size();) {
        FepperPendingItem& item = pending.items[i];
        if (!FepperIsFeppableExtension(item.extension.c_str())) {
            ++i;
            continue;
        }
        if (IsWave(item)) {
            if (!DLCheckWaveFile(item.path.c_str(), false)) {
                pending.Drop(i);
                continue;
            }
            kept = true;
            ++i;
            continue;
        }
        char16_t wavePath[kPathUnits] = {};
        char16_t videoPath[kPathUnits] = {};
        const int32_t tracks = FepperDecodeSourceToWave(item.path.c_str(), item.extension.c_str(), wavePath, videoPath);
        if (tracks == 1) {
            pending.undecoded[i] = item.path;
            pending.video[i] = videoPath;
            item.path = wavePath;
            item.hint = u".wav";
            item.extension = u".wav";
            StoreItem(i, item);
            if (!DLCheckWaveFile(wavePath, false)) {
                pending.Drop(i);
                continue;
            }
            kept = true;
            ++i;
            continue;
        }
        for (int32_t t = 0; t < tracks; ++t) {
            const std::u16string track = TrackWavePath(wavePath, static_cast<uint32_t>(t));
            if (!DLCheckWaveFile(track.c_str(), false)) continue;
            trackFiles->push_back(track);
            trackVideos->push_back(videoPath);
        }
        pending.Drop(i);
    }
    return kept || !trackFiles->empty();
}

// Whether a job for the source is still unfinished; finished jobs for it leave the queue. A job that
// ended (101) counts as finished as much as a complete one (100).
bool SourceStillFepping(const std::u16string& source) {
    bool unfinished = false;
    uint32_t kept = 0;
    for (uint32_t q = 0; q < FepperQueueCount; ++q) {
        const FepperQueueEntry& job = FepperQueueEntries[q];
        const bool same = WideCompare(job.sourcePath, source.c_str()) == 0;
        const bool finished = job.state == kFepperJobDone || job.state == kFepperJobEnded;
        if (same && finished) continue;
        unfinished = unfinished || same;
        FepperQueueEntries[kept++] = job;
    }
    if (kept != FepperQueueCount) {
        FepperQueueCount = kept;
        FepperQueueResize();
    }
    return unfinished;
}

// The separation option word of a new Fep.
uint32_t OptionWordFor(bool traktor, bool asStem, bool sendDirect, uint16_t instrumentId) {
    if (traktor && !asStem) return FepperTraktorOptionWord(nullptr, sendDirect);
    if (!asStem) return FepperOptionWord(nullptr);
    switch (instrumentId) {
        case 0xFF05: return kFepperOther;
        case 0xFF06: return kFepperWideFew;
        case 0: return kFepperDrums;
        case 0xFF02: return kFepperBass;
        default: return kFepperVoice;
    }
}

}  // namespace

bool FepperIsFeppableExtension(const char16_t* extension) {
    static const char16_t* const kKnown[] = {u".wav", u".mp3", u".flac", u".ogg", u".oga", u".aiff", u".aif",
                                             u".aac", u".m4a", u".mp4", u".mov", u".qt", u".m4v", u".avi"};
    if (extension == nullptr || extension[0] == 0) return false;
    return std::any_of(std::begin(kKnown), std::end(kKnown),
                       [extension](const char16_t* known) { return _wcsicoll(extension, known) == 0; });
}

int32_t FepperDecodeSourceToWave(const char16_t* source, const char16_t* extension, char16_t* wavePath,
                                 char16_t* videoPath) {
    if (wavePath == nullptr || videoPath == nullptr) return 0;
    char16_t name[kPathStringCapacity] = {};
    SplitPathAtLastSlash(source, nullptr, name);
    WideAppend(name, kPathStringCapacity, u".wav");
    GetFepWavesPath(wavePath, name);
    videoPath[0] = 0;
    if (FileExists(wavePath) == 1) return 0;
    char16_t folder[kPathUnits] = {};
    GetFepWavesPath(folder, nullptr);
    if (FileExists(folder) == 0) CreateFolder(folder);
    const std::u16string kind = extension != nullptr ? extension : u"";
    auto decodeWith = [&](FepperDecoder decoder) {
        const int32_t result = Decode(decoder, source, wavePath, videoPath);
        return result == 0 ? 1 : result;
    };
    if (SameExtension(kind, u".mp3")) return decodeWith(FepperDecoder::Mp3);
    if (SameExtension(kind, u".flac")) return decodeWith(FepperDecoder::Flac);
    if (SameExtension(kind, u".oga")) return decodeWith(FepperDecoder::FlacInOgg);
    if (SameExtension(kind, u".ogg")) return decodeWith(FepperDecoder::Ogg);
    static const char16_t* const kMedia[] = {u".aiff", u".aif", u".aac", u".m4a", u".mp4",
                                             u".mov",  u".qt",  u".m4v", u".avi"};
    for (const char16_t* media : kMedia) {
        if (!SameExtension(kind, media)) continue;
        const int32_t tracks = Decode(FepperDecoder::Media, source, wavePath, videoPath);
        if (tracks == 0) {
            char16_t title[kPathStringCapacity] = {};
            SplitPathAtLastSlash(source, nullptr, title);
            ShowByKey("MGS_QDnoaudiofound", title);
        }
        return tracks;
    }
    return 0;
}

bool FepperShowOptions(bool fromHost, int32_t /*ignored*/, bool singleOnly) {
    if (OptionsDialogOpen) return false;
    OptionsDialogOpen = true;
    FepperChoice = (fromHost || singleOnly) ? &DLSettings.feplinkSeparationChoice : &DLSettings.separationChoice;
    if (singleOnly) *FepperChoice = kFepperChoiceSingle;
    FepperSingleInstrumentOnly = singleOnly;
    FepperClearGuides();
    bool result = false;
    if (ShowFepOptionsDialog()) {
        // A new batch shows the Stems folder again.
        FepperStemsFolderOpened = false;
        result = *FepperChoice == kFepperChoiceSingle ||
                 FepperDiskSpaceCheck(GetFreeDiskSpace(FepperQueueFilePath()), &DiskSpaceWarned);
    }
    OptionsDialogOpen = false;
    return result;
}

bool FepperProcessPendingFiles() {
    // Step 1.
    if (OptionsDialogOpen) return false;
    FepperSeveralProcesses = false;
    FepListPruneFinished();
    Pending pending;
    pending.items = QueueItems();
    pending.undecoded.assign(pending.items.size(), u"");
    pending.video.assign(pending.items.size(), u"");
    if (pending.items.empty()) return true;

    // Steps 2 to 4: handed-over files and files fepped before, unless a FepScript queued them.
    const bool scriptItems = std::any_of(pending.items.begin(), pending.items.end(),
                                         [](const FepperPendingItem& item) { return item.setting != 0; });
    if (!scriptItems) {
        int32_t handedOver = -1;
        for (uint32_t i = 0; i < pending.items.size();) {
            const int32_t existing = FepWithSource(pending.items[i].path.c_str());
            if (StartsWith(pending.items[i].path, u"[From FepLink]") && existing >= 0) {
                if (handedOver < 0) handedOver = existing;
                pending.Drop(i);
                continue;
            }
            ++i;
        }
        if (pending.items.empty()) {
            if (handedOver >= 0) ActivateFep(handedOver);
            return true;
        }
        int32_t lastExisting = -1;
        uint32_t fresh = 0;
        uint32_t considered = 0;
        for (const FepperPendingItem& item : pending.items) {
            if (DLIsRenderedSampleName(item.path.c_str())) continue;
            ++considered;
            const int32_t existing = FepWithSource(item.path.c_str());
            if (existing >= 0) {
                lastExisting = existing;
            } else {
                ++fresh;
            }
        }
        if (considered > 0 && fresh == 0) {
            const bool one = considered == 1;
            const char16_t* question =
                one ? u"This has been fepped previously - would you like to work on the existing fep?\n\n"
                      u"Select No to fep a fresh copy."
                    : u"These have been fepped previously - would you like to work with the existing feps?\n\n"
                      u"Select No to fep fresh copies.";
            if (AskYesNoQuestion(question)) {
                ActivateFep(lastExisting);
                EmptyOpenFileQueue();
                return true;
            }
        }
    }

    // Step 5: the queue file must be usable.
    FILE* queueFile = nullptr;
    if (!FepperQueueLoad(&queueFile)) {
        EmptyOpenFileQueue();
        return false;
    }
    if (!FepperIsBusy()) FepperCleanSeparationFolders(true, true, true);
    FepperQueueSave(queueFile);

    // Steps 6 and 7: the survey and the stem question.
    const Survey survey = SurveyItems(pending.items);
    bool asStem = false;
    if (survey.stopped && !survey.renders && !survey.traktor && EveryNameIsAStem(pending.items)) {
        const bool one = pending.items.size() == 1;
        asStem = AskStemQuestion(
            one ? u"Would you like to Fep this as a Stem?\n\nClick No if track contains a mixture of vocals, bass, "
                  u"drums and other instruments."
                : u"Would you like to Fep these as Stems?\n\nClick No if tracks contain a mixture of vocals, bass, "
                  u"drums and other instruments.");
    }

    // Steps 8 to 10: decoding, the track files of media files, durations.
    std::vector<std::u16string> trackFiles;
    std::vector<std::u16string> trackVideos;
    if (!DecodeItems(pending, &trackFiles, &trackVideos)) return true;
    for (size_t t = 0; t < trackFiles.size(); ++t) {
        if (!AppendItem(trackFiles[t].c_str(), u".wav")) break;
        FepperPendingItem added;
        added.path = trackFiles[t];
        added.hint = u".wav";
        added.extension = u".wav";
        pending.items.push_back(added);
        pending.undecoded.push_back(trackFiles[t]);
        pending.video.push_back(trackVideos[t]);
    }
    for (uint32_t i = 0; i < pending.items.size(); ++i) {
        FepperPendingItem& item = pending.items[i];
        if (!IsWave(item)) continue;
        item.duration = DLWaveFileDuration(item.path.c_str());
        // A file cut short is fepped as far as it goes, and the user is told it was not read whole.
        if (DLWaveFileIsCutShort(item.path.c_str())) ShowByKey("ER_noloadprop", item.path.c_str());
        StoreItem(i, item);
    }

    // Step 11: the options of the road the files came by.
    bool sendDirect = false;
    if (scriptItems) {
        FepperPresetScript();
    } else if (survey.renders) {
        FepperPresetRenderedSamples();
    } else if (survey.traktor) {
        if (!FepperPresetTraktor(&sendDirect)) {
            EmptyOpenFileQueue();
            return false;
        }
    } else if (!asStem) {
        if (!FepperShowOptions(survey.fromHost, 0, false)) {
            EmptyOpenFileQueue();
            return false;
        }
    }

    // Steps 12 and 13: a job and a FepList entry for each WAVE item.
    if (!FepperQueueLoad(&queueFile)) {
        EmptyOpenFileQueue();
        return false;
    }
    int32_t unfinished = 0;
    bool workstationChecked = false;
    for (uint32_t q = 0; q < FepperQueueCount; ++q) unfinished += FepperQueueEntries[q].state != kFepperJobDone;
    for (uint32_t i = 0; i < pending.items.size();) {
        const FepperPendingItem item = pending.items[i];
        if (!IsWave(item)) {
            ++i;
            continue;
        }
        if (SourceStillFepping(item.path)) {
            pending.Drop(i);
            continue;
        }
        FepperQueueCount += 1;
        if (!FepperQueueResize()) {
            FepperQueueCount -= 1;
            ShowMessage(0, u"Could not allocate memory for Fepper Entries", 0);
            FepperQueueSave(queueFile);
            EmptyOpenFileQueue();
            return false;
        }
        FepperQueueEntry& job = FepperQueueEntries[FepperQueueCount - 1];
        FepperQueueEntryInit(&job);
        WideCopy(job.sourcePath, kFepperPathCapacity, item.path.c_str());
        char16_t fepPath[kPathUnits] = {};
        FepNewFepPath(item.path.c_str(), fepPath, kPathUnits);
        WideCopy(job.fepPath, kFepperPathCapacity, fepPath);
        job.state = kFepperJobQueued;
        job.workerValue = 0;
        job.flags = 0;
        uint32_t kind = DLSettings.singleInstrumentChoice;
        if (asStem) kind = static_cast<uint32_t>(std::max(0, FepperStemKindFromName(item.path.c_str())));
        if (scriptItems) kind = FepperKindFromInstrumentId(item.setting);
        if (survey.renders) {
            // A rendered instrument sample is fepped with the setting its name carries.
            const std::u16string& named = pending.undecoded[i].empty() ? item.path : pending.undecoded[i];
            uint16_t setting = 0;
            if (ParseRenderedSample(named.c_str(), job.sampleNumbers, &job.sampleValue, &setting)) {
                kind = FepperKindFromInstrumentId(setting);
            }
        }
        const uint16_t instrumentId = FepperInstrumentIdOfKind(kind);
        job.flags += (kind % 256) * 16;
        job.jobParams[3] = instrumentId == 0xFF05 ? 10 : 0;
        if (DLSettings.downmixToMono) job.flags += kFepperJobMono;
        if (DLSettings.reduceThreads) job.flags += kFepperJobFewerThreads;
        job.startTime = asStem ? -1.0f : FepRangeStart;
        job.endTime = asStem ? -1.0f : FepRangeEnd;

        FepperNewFep fep;
        fep.fepPath = fepPath;
        fep.sourcePath = pending.undecoded[i].empty() ? item.path : pending.undecoded[i];
        fep.videoPath = pending.video[i];
        fep.scriptId = item.scriptId;
        fep.handler = item.handler;
        fep.setting = item.setting;
        DLWaveReader reader = {};
        if (DLWaveReaderOpen(&reader, item.path.c_str(), 0) == 0 && reader.format != nullptr) {
            fep.channels = static_cast<int16_t>(reader.format->channels);
            fep.bitsPerSample = static_cast<int16_t>(reader.format->bitsPerSample);
            fep.sampleRate = static_cast<int32_t>(reader.format->sampleRate);
        }
        DLWaveReaderClose(&reader);
        fep.optionWord = OptionWordFor(survey.traktor, asStem, sendDirect, instrumentId);
        fep.duration = item.duration > 0.0f ? item.duration : kUnknownDurationSeconds;
        fep.estimateSeconds = FepperEstimateTime(fep.optionWord, nullptr, fep.duration / 60.0f);
        const bool separates = !asStem && *FepperChoice != kFepperChoiceSingle;
        if (separates) {
            fep.separationSource = item.path;
            if (FepperSectionCount(fep.optionWord, fep.duration / 60.0f) >= 2) fep.optionWord |= kFepperInSections;
        }

        const int32_t index = AddFep(fep);
        if (index < 0) {
            FepperQueueCount -= 1;
            FepperQueueResize();
            break;
        }
        // The hand-over files name the workstation the Fep goes back to.
        if (StartsWith(fep.fepPath, u"[From FepLink]")) ReadFeplinkLog(index);
        if (survey.traktor) {
            ReadTraktorData(index);
            if (sendDirect && !workstationChecked) {
                DawAppIsRunning(index);
                workstationChecked = true;
            }
        }
        if (separates) {
            // The pre-separation makes the stem jobs; the whole-source job is not wanted.
            FepperQueueCount -= 1;
            FepperQueueResize();
        } else {
            ++unfinished;
        }
        pending.Drop(i);
    }

    // Step 14.
    FepperQueueSave(queueFile);
    FepperEnsureHelpers(unfinished);
    SaveFepList();
    return true;
}
