// The pre-separation job state, the separation program's command line and the job's start (see
// fepper_separation.h).
#include "app/fepper/fepper_separation.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "engine/fepper/fepper_entry_fields.h"
#include "app/fepper/fepper_idle.h"
#include "engine/fepper/fepper_options.h"
#include "app/fepper/fepper_separation_folders.h"
#include "app/fepper/fepper_wave_files.h"
#include "platform/clocks.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/system_info.h"
#include "scripting/python_library_calls.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_save.h"

namespace {

// Builds the separation program's command line, runs it as one job at a time for a listed Fep, and
// cuts a long WAVE file into sections for it. A start drops the queued mark, resets the shared job
// flags, launches the program and then records the owner, the expected output folder and the
// running bit in the Fep's option word. That folder is worked out from the model and the input's
// file name, so collecting the stems later depends on both staying as they were at the start.
constexpr uint32_t kNoFep = 0x7FFFFFFF;
constexpr size_t kPathUnits = 1024;

std::u16string Path(void (*getter)(char16_t*, const char16_t*), const char16_t* name) {
    char16_t path[kPathUnits] = {};
    getter(path, name);
    return path;
}

// The input's file name without folder and extension.
std::u16string InputName(const char16_t* input) {
    // Only the last dot ends the name: "/a/song.v2.wav" gives "song.v2", while ".wav" keeps its
    // leading dot and stays whole.
    std::u16string name(input);
    const size_t slash = name.find_last_of(u'/');
    if (slash != std::u16string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of(u'.');
    if (dot != std::u16string::npos && dot > 0) name.erase(dot);
    return name;
}

// Text of 1024 units or more leaves the folder empty instead of cut short, since a shortened path
// would name another folder. The limit leaves room for the closing zero.
void SetFolder(char16_t* folder, const std::u16string& value) {
    if (value.size() >= kPathUnits) {
        folder[0] = 0;
        return;
    }
    std::copy(value.begin(), value.end(), folder);
    folder[value.size()] = 0;
}

}  // namespace

// Two processors are left free until the cap is reached: 3 give 1 job, 4 give 2, and 6 or more
// give 4.
int32_t FepperDemucsJobs() { return std::max(1, std::min(4, LogicalCPUCount - 2)); }

const char16_t* FepperDemucsModel(int32_t stems) { return stems == 6 ? u"htdemucs_6s" : u"htdemucs"; }

std::vector<std::u16string> FepperDemucsArguments(const char16_t* input, bool useGpu, int32_t stems) {
    // The list ends with "-d" because the branch below supplies its value as the next element.
    std::vector<std::u16string> arguments = {Path(GetAppFolderPath, u"python3.9"), u"-m", u"demucs.separate", u"-d"};
    if (useGpu) {
        arguments.emplace_back(u"mps");
    } else {
        arguments.emplace_back(u"cpu");
        if (LogicalCPUCount >= 4) {
            const std::string jobs = std::to_string(FepperDemucsJobs());
            arguments.emplace_back(u"--jobs");
            arguments.emplace_back(jobs.begin(), jobs.end());
        }
    }
    arguments.insert(arguments.end(), {u"--repo", Path(GetResourcePath, u"Python/models"), u"-n",
                                       FepperDemucsModel(stems), u"--shifts", u"0", u"-o",
                                       Path(GetFepWavesPath, nullptr), input != nullptr ? input : u""});
    return arguments;
}

bool FepperStartSeparation(const char16_t* input, uint32_t fepId, int32_t stems) {
    if (FepperSeparationJob != 0) return true;
    // The model's queued mark is dropped before the checks, so a request refused below does not
    // stay queued.
    const bool six = stems == 6;
    (six ? FepperQueuedSixStem : FepperQueuedFourStem) = kNoFep;
    char16_t* folder = six ? FepperSixStemFolder : FepperFourStemFolder;
    const int32_t index = FepperListedFepIndex(fepId);
    if (input == nullptr || index < 0) return false;
    uint32_t word = FepListEntries[index].fepperBits;
    // Section 0 counts as the first. Cleaning at a later section could delete the stems already
    // kept from earlier ones, and a six-stem job never cleans because its input may be the
    // four-stem "other.wav".
    const bool laterSection = (word & kFepperInSections) != 0 && (word & kFepperSectionMask) != 0;
    if (!six && !laterSection) FepperCleanSeparationFolders(false, true, false);
    const bool useGpu = (word & kFepperUseGpu) != 0 && FepperGpuInUse();

    // The marks are reset before the launch; done afterwards, the reset could wipe out the result
    // of a job that ends at once.
    FepperSeparationDone.store(false);
    FepperSeparationFailed.store(false);
    FepperSeparationCancelled.store(false);
    FepperSeparationStart = GetTime100ths();
    FepperSeparationProgress.store(0);
    FepperSeparationJob = StartPreSeparationWith(FepperDemucsArguments(input, useGpu, stems));
    if (FepperSeparationJob == 0) {
        // The user is told why the Fep goes away.
        FepperSeparationFep = kNoFep;
        folder[0] = 0;
        ShowMessage(0, kFepperSeparationFailed, 0);
        // After the removal the index no longer stands for this Fep, so nothing below may use it.
        FepListRemoveFep(index, kRemoveFepThroughUnload, kRemoveFepDropJobs, kRemoveFepWholeEntry, kRemoveFepKeepFiles);
        return false;
    }
    FepperSeparationFep = fepId;
    // For "song.wav" and four stems this is "htdemucs/song" inside "FepWaves".
    const std::u16string output = Path(GetFepWavesPath, FepperDemucsModel(stems)) + u"/" + InputName(input);
    // The length is tested with a stem name added: "/vocals.wav" takes 11 units, so a folder of up
    // to 1012 units passes.
    if ((output + u"/vocals.wav").size() < kPathUnits) {
        SetFolder(folder, output);
    } else {
        folder[0] = 0;
    }
    // The start bit gives way to the running bit in one step. FepperCollectStems reads the running
    // bits to tell which model has finished.
    word = six ? (word & ~kFepperStartSixStem) | kFepperSixStemRunning
               : (word & ~kFepperStartFourStem) | kFepperFourStemRunning;
    FepListEntries[index].fepperBits = word;
    FepListSave(nullptr, true);
    return true;
}

// The mark is set before the request goes out, so it is already there when the job reacts. The job
// and its owner are not cleared here.
void FepperCancelSeparation() {
    FepperSeparationCancelled.store(true);
    CancelSeparation();
}

const char16_t* FepperSplitIntoSections(const char16_t* sourcePath, int32_t count) {
    if (sourcePath == nullptr || count < 1) return nullptr;
    uint32_t sampleCount = 0;
    std::vector<uint8_t> format;
    const std::optional<std::vector<uint8_t>> samples = FepperReadWave(nullptr, sourcePath, &sampleCount, &format);
    if (!samples) return nullptr;
    const auto* record = reinterpret_cast<const WaveFormat*>(format.data());
    const uint32_t channels = std::max<uint32_t>(1, record->channels);
    // A frame holds one sample of each channel: 2 channels of 16 bits make 4 bytes.
    const uint32_t frameBytes = channels * record->bitsPerSample / 8;
    const std::u16string folder = Path(GetFepWavesPath, u"__sections__");
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder), error);

    const uint32_t frames = sampleCount / channels;
    const uint32_t sectionFrames = frames / static_cast<uint32_t>(count);
    uint32_t readFrame = 0;
    for (int32_t k = 0; k < count; ++k) {
        // With 10 frames and 3 sections the lengths are 3, 3 and 4. If section 1 cannot be
        // written, the last one starts at frame 3 and takes 7, so no frames are lost.
        const uint32_t length = k + 1 < count ? sectionFrames : frames - readFrame;
        const std::string index = std::to_string(k);
        const std::u16string name = u"section.wav." + std::u16string(index.begin(), index.end()) + u".wav";
        const uint8_t* start = samples->data() + static_cast<size_t>(readFrame) * frameBytes;
        // The read position moves on only past a section that was written.
        if (FepperWriteWave(start, length * channels, folder.c_str(), name.c_str(), record) != nullptr) {
            readFrame += length;
        }
    }
    // The next call overwrites this buffer, so a caller that needs the name longer must copy it.
    // Section k is found by adding ".k.wav" to it.
    static char16_t base[kPathUnits];
    SetFolder(base, folder + u"/section.wav");
    return base[0] != 0 ? base : nullptr;
}
