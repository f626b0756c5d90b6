// The stems-only road (see fepper_stem_merge.h): the waiting stems copied or converted into the Stems
// folder. Each destination is first written whole beside itself and then renamed over the old file, so
// a failure never leaves a half-written stem. Main thread, under the FepList mutex the idle pump holds.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "document/feps/fep_list_table.h"

#include "engine/fepper/fepper_entry_fields.h"
#include "app/fepper/fepper_stem_collection.h"
#include "app/fepper/fepper_stem_merge.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/path_strings.h"
#include "platform/required_hook.h"
#include "storage/fep_list_entries.h"

bool FepperStemsFolderOpened = false;

namespace {

constexpr size_t kLastUnit = 1023;

FepperStemsOnlyHooks hooks{};

std::filesystem::path FsPath(const std::u16string& path) { return std::filesystem::path(path); }

std::u16string Lower(std::u16string text) {
    for (char16_t& unit : text) {
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    }
    return text;
}

// The ffmpeg codec and sample format for a bit depth.
void CodecFor(uint32_t bits, const char16_t** codec, const char16_t** sampleFormat) {
    if (bits == 24 || bits == 32) {
        *codec = u"pcm_f32le";
        *sampleFormat = u"flt";
    } else if (bits == 8) {
        *codec = u"pcm_u8";
        *sampleFormat = u"u8";
    } else {
        *codec = u"pcm_s16le";
        *sampleFormat = u"s16";
    }
}

void ShowNotUpdated(const std::u16string& stem) {
    const std::u16string text =
        u"The " + stem + u" stem file cannot be updated.\n\nPlease check it is not open in another app.";
    ShowMessage(0, text.substr(0, 255).c_str(), 0);
}

// The sample rate and bit depth of the entry's source; 0 when not known.
void SourceFormat(const FepListEntry& entry, uint32_t* rate, uint32_t* bits) {
    *rate = entry.sourceSampleRate > 0 ? static_cast<uint32_t>(entry.sourceSampleRate) : 0;
    *bits = entry.sourceBitsPerSample > 0 ? static_cast<uint32_t>(entry.sourceBitsPerSample) : 0;
}

void RemoveEntry(int32_t index) {
    FepListRemoveFep(index, kRemoveFepThroughUnload, kRemoveFepDropJobs, kRemoveFepWholeEntry, kRemoveFepKeepFiles);
}

}  // namespace

FepperStemsOnlyHooks SetFepperStemsOnlyHooks(FepperStemsOnlyHooks installed) {
    const FepperStemsOnlyHooks previous = hooks;
    hooks = installed;
    return previous;
}

void FepperStemsFolder(std::u16string* base, std::u16string* target, const char16_t* fepName) {
    char16_t path[1024] = {};
    GetStemsPath(path, nullptr);
    *base = path;
    *target = *base + u"/" + MakeSafeFileName(fepName);
}

void FepperPlaceStemsOnly() {
    if (FepperStemsOnlyCount == 0) return;
    const int32_t count = std::min(FepperStemsOnlyCount, kFepperMaxStems);
    const uint32_t fepId = FepperStemsOnlyFep;
    FepperStemsOnlyCount = 0;
    FepperStemsOnlyFep = 0x7FFFFFFF;
    const int32_t index = FepperListedFepIndex(fepId);
    if (index < 0) return;

    // Traktor gets its four stems back as one stem file beside the track it handed over; when that file
    // cannot be written the stems go to the Stems folder like any others.
    if (count == 4 &&
        RequiredHook(hooks.traktorStemFile, "FepperStemsOnlyHooks.traktorStemFile")(index, &FepperStemList[0][0]) > 0) {
        std::error_code error;
        for (int32_t p = 0; p < count; ++p) std::filesystem::remove(FsPath(FepperStemList[p]), error);
        RequiredHook(hooks.traktorDone, "FepperStemsOnlyHooks.traktorDone")(index);
        RemoveEntry(index);
        return;
    }
    std::u16string name;
    std::u16string fepFile;
    FepperEntryNames(index, &name, &fepFile);
    std::u16string base;
    std::u16string target;
    FepperStemsFolder(&base, &target, name.c_str());
    const std::u16string safeName = MakeSafeFileName(name.c_str());
    std::error_code error;
    std::filesystem::create_directories(FsPath(target), error);
    const uint32_t word = FepListEntries[index].fepperBits;
    uint32_t rate = 0;
    uint32_t bits = 0;
    SourceFormat(FepListEntries[index], &rate, &bits);
    const bool convert = rate != 0 && bits != 0 && (rate != 44100 || bits != 16);

    for (int32_t p = 0; p < count; ++p) {
        const std::u16string stemPath = FepperStemList[p];
        const std::u16string fileName = FsPath(stemPath).filename().u16string();
        const size_t dot = fileName.find_last_of(u'.');
        const std::u16string extension = dot == std::u16string::npos ? u"" : fileName.substr(dot);
        const std::u16string stem = Lower(fileName.substr(0, dot));
        const FepperStemCode* code = FepperStemCodeOf(stem.c_str());
        if (code == nullptr || !FepperStemWanted(*code, word)) continue;
        const size_t fixed = target.size() + 1 + stem.size() + extension.size();
        if (fixed > kLastUnit) break;
        const std::u16string fepPart = safeName.substr(0, std::min(safeName.size(), kLastUnit - fixed - 1));
        const std::u16string destination = target + u"/" + fepPart + u"_" + stem + extension;
        // The stem's file lies in the Stems folder, whatever the Fep is called.
        if (FsPath(destination).parent_path() != FsPath(target)) continue;
        const std::u16string partial = destination + u".part";

        bool made = false;
        if (convert) {
            const char16_t* codec = nullptr;
            const char16_t* sampleFormat = nullptr;
            CodecFor(bits, &codec, &sampleFormat);
            made = RequiredHook(hooks.convertRate, "FepperStemsOnlyHooks.convertRate")(stemPath.c_str(), partial.c_str(),
                                                                                  codec, rate, sampleFormat) &&
                   std::filesystem::exists(FsPath(partial), error);
        } else {
            made = std::filesystem::copy_file(FsPath(stemPath), FsPath(partial),
                                              std::filesystem::copy_options::overwrite_existing, error);
        }
        if (!made) {
            std::filesystem::remove(FsPath(partial), error);
            continue;
        }
        std::filesystem::rename(FsPath(partial), FsPath(destination), error);
        if (error) {
            // The old file stays as it was and the stem stays in "FepWaves".
            std::filesystem::remove(FsPath(partial), error);
            ShowNotUpdated(stem);
            continue;
        }
        std::filesystem::remove(FsPath(stemPath), error);
    }
    if (!FepperStemsFolderOpened && std::filesystem::exists(FsPath(base), error)) {
        RequiredHook(hooks.showFolder, "FepperStemsOnlyHooks.showFolder")(target.c_str());
        FepperStemsFolderOpened = true;
    }
    RemoveEntry(index);
}
