// Taking a finished pre-separation's stems (see fepper_stem_collection.h). The stem files are read,
// summed and joined through the WAVE routines (fepper_wave_files.h); the queue file through its loader;
// the Fep's option word and its stem FepCuts are the FepList's (storage/fep_list_save.h saves it).
#include "app/fepper/fepper_stem_collection.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "document/feps/fep_cuts.h"
#include "document/feps/fep_list_table.h"
#include "document/wave/wave_format.h"
#include "engine/fepper/fepper_entry_fields.h"
#include "app/fepper/fepper_estimate.h"
#include "app/fepper/fepper_helpers.h"
#include "engine/fepper/fepper_fep_paths.h"
#include "engine/fepper/fepper_options.h"
#include "engine/fepper/fepper_queue_entry.h"
#include "engine/fepper/fepper_queue_file.h"
#include "app/fepper/fepper_separation.h"
#include "app/fepper/fepper_wave_files.h"
#include "platform/clocks.h"
#include "platform/collation.h"
#include "platform/message_box.h"
#include "platform/path_strings.h"
#include "platform/folders.h"
#include "platform/wide_string.h"
#include "storage/fep_list_save.h"

// Takes over the output of a finished separation job and turns it into fepping jobs. Each finished
// pass leads to one of three ends: the next section is queued, the six-stem pass is queued on the
// four-stem "other", or the stems are joined, summed and listed. The list then goes either to the
// stems-only hand-over or into the Fepper queue, where each stem gets a job and a FepCut. The
// Fep's option word carries the progress between calls, so it is stored and saved at each of these
// ends.
char16_t FepperStemList[kFepperMaxStems][1024] = {};
uint32_t FepperStemsOnlyFep = 0x7FFFFFFF;
// Only this many leading places of FepperStemList are valid for the stems-only Fep.
int32_t FepperStemsOnlyCount = 0;

namespace {

constexpr uint32_t kNoFep = 0x7FFFFFFF;
constexpr size_t kPathUnits = 1024;
// With the longest ending, "_instruments.wav" of 16 units, a FepCut name comes to at most 127
// units.
constexpr size_t kFepNameInCut = 111;
// The option-word mask whose value kFepperStemsOnly alone means stems only with at most the vocals.
constexpr uint32_t kStemsOnlyVocalsMask = 0x40085602;

// Each row holds the stem's file name, its option bit, its kind for the job flags and its FepCut
// bit. "instruments" shares kind and FepCut bit with "other" but has no option bit, which
// FepperStemWanted treats as a case of its own.
const FepperStemCode kStems[] = {
    {u"vocals", kFepperVoice, 1, 0x800},  {u"bass", kFepperBass, 3, 0x400},
    {u"piano", kFepperPiano, 4, 0x1000},  {u"guitar", kFepperGuitar, 2, 0x4000},
    {u"drums", kFepperDrums, 7, 0x200},   {u"other", kFepperOther, 5, 0x2000},
    {u"instruments", 0, 5, 0x2000},
};

// An entry that does not exist reads as a word with no options set.
uint32_t EntryWord(int32_t index) {
    const FepListEntry* entry = FepListEntryAt(index);
    return entry != nullptr ? entry->fepperBits : 0;
}

// Stores the entry's option word without saving the FepList.
void StoreEntryWord(int32_t index, uint32_t word) {
    if (FepListEntry* entry = FepListEntryAt(index)) entry->fepperBits = word;
}

// Adds a FepCut of the name to the entry with the stem bit set and its stored float -1; false when it
// could not be added. A stem's FepCut is a record without a track: the Fep is not loaded while its
// stems are fepped, and the stems come into its own track when they are merged.
bool AddStemCut(int32_t index, const char16_t* cutName, uint32_t stemBit) {
    int32_t cut = -1;
    if (FepListEntryAt(index) == nullptr) return false;
    FepCutAdd(index, cutName, 0, &cut, 1, 0);
    if (cut < 0) return false;
    FepCutEntry* record = FepListCutAt(index, cut);
    if (record == nullptr) return false;
    record->flags = static_cast<uint16_t>(record->flags | stemBit);
    record->viewStart = -1.0f;
    return true;
}

// Whether the listed Fep or FepCut whose project file is fepPath has ended (state 101).
bool JobFepEnded(const char16_t* fepPath) {
    char16_t path[kFepperFilePathUnits] = {};
    for (uint32_t i = 0; i < FepListCount; ++i) {
        const FepListEntry& entry = FepListEntries[i];
        // Cut -1 stands for the Fep itself, so an entry with two FepCuts is tried as -1, 0 and 1.
        for (int32_t cut = -1; cut < static_cast<int32_t>(entry.cutCount); ++cut) {
            if (!FepperFepFilePath(static_cast<int32_t>(i), cut, path) || std::u16string(path) != fepPath) continue;
            const uint8_t state = cut < 0 ? entry.fepperState : entry.cuts[cut].separationState;
            return state == kFepperStateFinishedToo;
        }
    }
    // A project file that is not listed counts as not ended, so its job still blocks the source.
    return false;
}

std::u16string Number(int32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::filesystem::path FsPath(const std::u16string& path) { return std::filesystem::path(path); }

bool Exists(const std::u16string& path) {
    std::error_code error;
    return std::filesystem::exists(FsPath(path), error);
}

void Rename(const std::u16string& from, const std::u16string& to) {
    std::error_code error;
    // The source is checked before the target is removed; otherwise a missing source would cost
    // the file already there.
    if (!Exists(from)) return;
    std::filesystem::remove(FsPath(to), error);
    std::filesystem::rename(FsPath(from), FsPath(to), error);
}

void Delete(const std::u16string& path) {
    std::error_code error;
    std::filesystem::remove(FsPath(path), error);
}

void SetText(char16_t* destination, const std::u16string& text) {
    const size_t units = std::min(text.size(), kPathUnits - 1);
    std::copy_n(text.begin(), units, destination);
    destination[units] = 0;
}

// Adds each of the named 16-bit stems of folder into the first, sample by sample with saturation, and
// writes the sum as target in targetFolder. A stem that cannot be read or differs in count or depth is
// left out.
void SumStems(const std::u16string& folder, const std::vector<const char16_t*>& names,
              const std::u16string& targetFolder, const char16_t* target) {
    uint32_t count = 0;
    std::vector<uint8_t> format;
    // The first stem provides both the running sum and the format of the result. When it cannot be
    // read, no target is written.
    std::optional<std::vector<uint8_t>> sum = FepperReadWave(folder.c_str(), names[0], &count, &format);
    if (!sum) return;
    const auto* record = reinterpret_cast<const WaveFormat*>(format.data());
    if (record->bitsPerSample != 16) return;
    auto* total = reinterpret_cast<int16_t*>(sum->data());
    for (size_t n = 1; n < names.size(); ++n) {
        uint32_t addCount = 0;
        std::vector<uint8_t> addFormat;
        const auto add = FepperReadWave(folder.c_str(), names[n], &addCount, &addFormat);
        if (!add || addCount != count || reinterpret_cast<const WaveFormat*>(addFormat.data())->bitsPerSample != 16) {
            continue;
        }
        const auto* part = reinterpret_cast<const int16_t*>(add->data());
        for (uint32_t i = 0; i < count; ++i) {
            // Saturation is applied after each stem: 30000 + 10000 is held at 32767, and adding
            // -5000 then gives 27767, so the order of the names can matter.
            total[i] = static_cast<int16_t>(std::clamp<int32_t>(total[i] + part[i], -32768, 32767));
        }
    }
    FepperWriteWave(sum->data(), count, targetFolder.c_str(), target, record);
}

// The file name of path without its folder.
std::u16string FileName(const std::u16string& path) {
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// A finished job for the same source leaves the queue; an unfinished one keeps the stem from being
// queued again (true).
bool SourceStillQueued(const char16_t* source) {
    // The index moves on only past an entry that stays, because a removal brings the next entry
    // into the same place.
    for (uint32_t q = 0; q < FepperQueueCount;) {
        const FepperQueueEntry& job = FepperQueueEntries[q];
        if (WideCompare(job.sourcePath, source) != 0) {
            ++q;
            continue;
        }
        // Either sign is enough to call a job finished: its own state, or the ended state of the
        // Fep or FepCut it works for.
        if (job.state != kFepperJobDone && !JobFepEnded(job.fepPath))
            return true;
        FepperQueueRemoveAt(q);
    }
    return false;
}

}  // namespace


const FepperStemCode* FepperStemCodeOf(const char16_t* name) {
    if (name == nullptr) return nullptr;
    for (const FepperStemCode& stem : kStems) {
        if (_wcsicoll(stem.name, name) == 0) return &stem;
    }
    return nullptr;
}

bool FepperStemWanted(const FepperStemCode& stem, uint32_t word) {
    // A stem without an option bit, "instruments", is wanted only when no single stem is chosen.
    return stem.optionBit != 0 ? (word & stem.optionBit) != 0 : (word & kFepperStemBits) == 0;
}

// Each section's run writes the same file names, so "vocals.wav" of section 2 becomes
// "vocals_2.wav" before the next run can replace it.
void FepperRenameSectionStem(const char16_t* folder, const char16_t* stem, int32_t k) {
    const std::u16string base = std::u16string(folder) + u"/" + stem;
    Rename(base + u".wav", base + u"_" + Number(k) + u".wav");
}

// The first readable section creates the target with its format and the later ones are appended in
// order. Sections that were read are deleted on the way.
void FepperJoinSections(const char16_t* folder, const char16_t* stem, int32_t count) {
    const std::u16string target = std::u16string(stem) + u".wav";
    bool first = true;
    for (int32_t k = 0; k < count; ++k) {
        const std::u16string section = std::u16string(stem) + u"_" + Number(k) + u".wav";
        uint32_t samples = 0;
        std::vector<uint8_t> format;
        const auto data = FepperReadWave(folder, section.c_str(), &samples, &format);
        if (!data) continue;
        const auto* record = reinterpret_cast<const WaveFormat*>(format.data());
        if (first) {
            FepperWriteWave(data->data(), samples, folder, target.c_str(), record);
            first = false;
        } else {
            FepperAppendWave(data->data(), samples, folder, target.c_str(), record);
        }
        Delete(std::u16string(folder) + u"/" + section);
    }
}

bool FepperCollectStems() {
    // Returns false while there is nothing to take, so it can be called repeatedly. A failed job
    // is left untouched here, with its job and owner still set.
    if (FepperSeparationJob == 0) return false;
    // The scripting side sets failed before done, so a done job's failed mark is already seen.
    if (!FepperSeparationDone.load() || FepperSeparationFailed.load()) return false;
    // The job's state is released before the Fep is looked up, so a finished job is taken only
    // once, even when its Fep has left the list.
    FepperSeparationDone.store(false);
    const uint32_t fepId = FepperSeparationFep;
    FepperSeparationJob = 0;
    FepperSeparationFep = kNoFep;
    const int32_t index = FepperListedFepIndex(fepId);
    if (index < 0) return false;

    uint32_t word = EntryWord(index);
    const uint32_t wanted = word & (kFepperWantSixStem | kFepperWantFourStem);
    // Must be read before the running bits are cleared below, as it decides which folder holds the
    // new stems.
    const bool sixRan = (word & kFepperFourStemRunning) == 0;
    const std::u16string four = FepperFourStemFolder;
    const std::u16string six = FepperSixStemFolder;
    const std::u16string out = sixRan ? six : four;
    const int32_t sections = (word & kFepperInSections) != 0 ? FepperEntrySectionCount(index) : 1;

    if (sections > 1) {
        // The section that has just finished, counted from 0.
        const int32_t k = static_cast<int32_t>((word & kFepperSectionMask) >> kFepperSectionShift);
        std::vector<const char16_t*> names = {u"vocals", u"other", u"drums", u"bass"};
        if (sixRan) names.insert(names.end(), {u"guitar", u"piano"});
        for (const char16_t* stem : names) FepperRenameSectionStem(out.c_str(), stem, k);
        // With 3 sections, 0 and 1 queue another run and section 2 goes on to the steps below.
        if (k + 1 < sections) {
            const std::u16string next = Number(k + 1);
            if (sixRan && wanted == (kFepperWantSixStem | kFepperWantFourStem)) {
                // The six-stem pass runs on the four-stem pass's "other" of the same section.
                Rename(four + u"/other_" + next + u".wav", four + u"/other.wav");
                SetText(FepperSeparationInput, four + u"/other.wav");
            } else {
                char16_t sectionsBase[kPathUnits] = {};
                GetFepWavesPath(sectionsBase, u"__sections__/section.wav");
                // The next section takes over the path of the previous input. The input name, and
                // with it the output folder, stays the same, so the stems of all sections gather
                // in one place.
                Rename(std::u16string(sectionsBase) + u"." + next + u".wav", FepperSeparationInput);
            }
            // The advanced number also tells FepperStartSeparation that this is a later section,
            // which keeps it from cleaning the folders.
            word = (word & ~kFepperSectionMask) | (static_cast<uint32_t>(k + 1) << kFepperSectionShift);
            FepperQueuedStamp = wanted == (kFepperWantSixStem | kFepperWantFourStem) ? GetTime100ths() : 0;
            if (sixRan) {
                FepperQueuedSixStem = fepId;
                word = (word & ~kFepperSixStemRunning) | kFepperStartSixStem;
            } else {
                FepperQueuedFourStem = fepId;
                word = (word & ~kFepperFourStemRunning) | kFepperStartFourStem;
            }
            StoreEntryWord(index, word);
            FepListSave(nullptr, true);
            return true;
        }
    }

    word &= ~(kFepperFourStemRunning | kFepperSixStemRunning);
    // True after the last four-stem pass only: starting the six-stem job clears its start bit, so
    // the same step is not taken again when that job ends.
    if (wanted == (kFepperWantSixStem | kFepperWantFourStem) && (word & kFepperStartSixStem) != 0) {
        // The six-stem model runs on the four-stem "other" result.
        if (sections > 1) {
            // The six-stem pass goes through the sections again from 0, so the "other" of section
            // 0 gets its plain name back; the later ones are renamed as their turn comes.
            word &= ~kFepperSectionMask;
            Rename(four + u"/other_0.wav", four + u"/other.wav");
        }
        SetText(FepperSeparationInput, four + u"/other.wav");
        FepperQueuedStamp = GetTime100ths();
        FepperQueuedSixStem = fepId;
        StoreEntryWord(index, word);
        FepListSave(nullptr, true);
        return true;
    }

    if (sections > 1) {
        char16_t sectionsFolder[kPathUnits] = {};
        GetFepWavesPath(sectionsFolder, u"__sections__");
        std::error_code error;
        // A missing folder only sets the error and gives an empty loop.
        for (const auto& file : std::filesystem::directory_iterator(FsPath(sectionsFolder), error)) {
            if (file.is_regular_file(error)) std::filesystem::remove(file.path(), error);
        }
        const bool sixWanted = (word & kFepperWantSixStem) != 0;
        for (const char16_t* stem : {u"vocals", u"other", u"drums", u"bass"}) {
            // The six-stem pass has used up these "other" sections as its input, so there is
            // nothing to join; the sum further down writes a new "other.wav".
            if (std::u16string(stem) == u"other" && sixWanted) continue;
            FepperJoinSections(four.c_str(), stem, sections);
        }
        if (sixWanted) {
            for (const char16_t* stem : {u"vocals", u"other", u"drums", u"bass", u"guitar", u"piano"}) {
                FepperJoinSections(six.c_str(), stem, sections);
            }
        }
    }

    const bool instruments = (word & kStemsOnlyVocalsMask) == kFepperStemsOnly;
    // Everything except the vocals is added up, giving one backing stem.
    if (instruments) SumStems(out, {u"drums.wav", u"other.wav", u"bass.wav"}, out, u"instruments.wav");
    if (wanted == (kFepperWantSixStem | kFepperWantFourStem) && (word & kFepperWantSixStem) != 0) {
        // The six-stem model ran on "other", so its remaining parts together are that stem without
        // guitar and piano. Adding all four keeps sound that the second pass assigned to vocals,
        // drums or bass.
        SumStems(six, {u"other.wav", u"vocals.wav", u"drums.wav", u"bass.wav"}, four, u"other.wav");
    }

    int32_t found = 0;
    // Missing stems are passed over without a gap, so found is both the count and the next free
    // place.
    auto take = [&found](const std::u16string& folder, const char16_t* name) {
        const std::u16string path = folder + u"/" + name;
        if (found < kFepperMaxStems && !folder.empty() && Exists(path) && path.size() < kPathUnits) {
            SetText(FepperStemList[found++], path);
        }
    };
    if ((word & kFepperWantFourStem) != 0) {
        for (const char16_t* name : {u"vocals.wav", u"drums.wav", u"bass.wav", u"other.wav"}) take(four, name);
        if (instruments) take(four, u"instruments.wav");
    }
    if ((word & kFepperWantSixStem) != 0) {
        for (const char16_t* name : {u"guitar.wav", u"piano.wav"}) take(six, name);
    }
    // Stored before the stems are queued, because FepperQueueStems reads the word from the entry
    // again.
    StoreEntryWord(index, word);
    if (found > 0) {
        if ((word & kFepperStemsOnly) != 0) {
            FepperStemsOnlyFep = fepId;
            FepperStemsOnlyCount = found;
        } else {
            FepperQueueStems(FepperStemList, found, index);
        }
        // The folders are cleared only after stems were taken; the list holds full paths and does
        // not need them.
        FepperFourStemFolder[0] = 0;
        FepperSixStemFolder[0] = 0;
    }
    FepListSave(nullptr, true);
    return true;
}

bool FepperQueueStems(const char16_t (*list)[1024], int32_t count, int32_t fepIndex) {
    FepperSeveralProcesses = false;
    FILE* queueFile = nullptr;
    // Once the queue is loaded, each way out passes through FepperQueueSave with this file.
    if (!FepperQueueLoad(&queueFile)) return false;
    const uint32_t word = EntryWord(fepIndex);
    std::u16string name;
    std::u16string fepFile;
    FepperEntryNames(fepIndex, &name, &fepFile);
    // The Fep's name goes into file names: only safe units, and the project file stays in its folder.
    std::u16string safeName = MakeSafeFileName(name.c_str());
    if (safeName.size() > kFepNameInCut) safeName.resize(kFepNameInCut);
    const size_t slash = fepFile.find_last_of(u'/');
    const std::u16string fepFolder = slash == std::u16string::npos ? std::u16string() : fepFile.substr(0, slash + 1);

    int32_t queued = 0;
    for (int32_t p = 0; p < count; ++p) {
        const std::u16string path = list[p];
        const std::u16string fileName = FileName(path);
        const size_t dot = fileName.find_last_of(u'.');
        if (dot == std::u16string::npos || _wcsicoll(fileName.c_str() + dot, u".wav") != 0) continue;
        const std::u16string stemName(fileName, 0, dot);
        // This check comes before the stem is judged, so finished jobs for the path leave the
        // queue even when the stem is not wanted.
        if (SourceStillQueued(path.c_str())) continue;
        const FepperStemCode* stem = FepperStemCodeOf(stemName.c_str());
        if (stem == nullptr || !FepperStemWanted(*stem, word)) continue;

        // The count goes up first because the resize works from it. On failure it goes back, so
        // the save does not include a place that was never filled.
        FepperQueueCount += 1;
        if (!FepperQueueResize()) {
            FepperQueueCount -= 1;
            FepperQueueSave(queueFile);
            ShowMessage(0, u"Could not allocate memory for Fepper Entries", 0);
            return false;
        }
        FepperQueueEntry& job = FepperQueueEntries[FepperQueueCount - 1];
        FepperQueueEntryInit(&job);
        const std::u16string cutName = safeName + u"_" + stemName + u".wav";
        WideCopy(job.sourcePath, kFepperPathCapacity, path.c_str());
        WideCopy(job.cutName, kFepperCutNameCapacity, cutName.c_str());
        // Built from the name as stored in the job, so the project file and the FepCut agree even
        // if the copy had to fit the capacity.
        WideCopy(job.fepPath, kFepperPathCapacity, (fepFolder + job.cutName + u".fep").c_str());
        job.state = kFepperJobQueued;
        job.workerValue = 0;
        // The kind sits above the lowest four bits: vocals give 16 and drums 112, with the option
        // flags added once each.
        job.flags = stem->kind * 16 + kFepperJobStem;
        if ((word & kFepperReduceThreads) != 0) job.flags += kFepperJobFewerThreads;
        if ((word & kFepperDownmix) != 0) job.flags += kFepperJobMono;
        if ((word & kFepperSeveralProcesses) != 0) job.flags += kFepperJobShared;
        job.startTime = -1.0f;
        job.endTime = -1.0f;
        // The stem's place in the list goes in from bit 20 up, so p = 2 gives 2097152. Stems that
        // were skipped leave gaps in these values.
        for (int32_t n = 0; n < 3; ++n) job.jobParams[n] = p << 20;
        // The FepCut bit covers both "other" and "instruments", which share it.
        const bool rest = stem->cutBit == 0x2000;
        job.jobParams[3] = rest ? ((word & (kFepperGuitar | kFepperPiano)) != 0 ? 30 : 10) : 0;
        // Without a FepCut the job would have nowhere to belong, so it is taken back and the loop
        // ends. Stems queued before it stay, and the queue is still saved.
        if (!AddStemCut(fepIndex, job.cutName, stem->cutBit)) {
            FepperQueueCount -= 1;
            FepperQueueResize();
            break;
        }
        ++queued;
    }
    FepperQueueSave(queueFile);
    // Helpers are asked for after the queue file is saved, with the number of jobs added in this
    // call, which may be 0.
    FepperEnsureHelpers(queued);
    FepListSave(nullptr, true);
    return true;
}
