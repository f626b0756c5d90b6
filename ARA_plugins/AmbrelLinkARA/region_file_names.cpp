// FepLink's region files: the index "ARAindex" that gives every region key a stable line number, and the
// region file name built from the region's name and that number. Region names are decoded as UTF-8, lose
// control characters, have ':' and '/' replaced by '_', and are cut on a character boundary so the file
// name stays within 255 bytes and the path within 1024 characters; " #xxxxxxxx.wav" is never cut.
// Host's main thread only (the export and render threads read the built path afterwards).
#include <cstdio>
#include <fstream>

#include "document_controller.h"
#include "model_objects.h"
#include "platform_files.h"
#include "platform_text.h"

namespace {

constexpr size_t kFileNameBytes = 255;  // the longest file name the file system takes

std::string KeyLine(const std::string& key) { return key + "\n"; }

}  // namespace

AmbrelLinkARAAudioModification::~AmbrelLinkARAAudioModification() {
    for (const std::wstring& path : regionFiles) {
        RemoveFileWide(path.c_str());
    }
}

AmbrelLinkARADocumentController* AmbrelLinkARAPlaybackRegion::getController() const {
    return static_cast<AmbrelLinkARADocumentController*>(getAudioSource()->getDocument()->getDocumentController());
}

std::string AmbrelLinkARAPlaybackRegion::regionKey() const {
    return getAudioModification()->getPersistentID() + ":" + std::to_string(getStartInAudioModificationSamples()) +
           ":" + std::to_string(getEndInAudioModificationSamples());
}

uint32_t AmbrelLinkARAPlaybackRegion::getIndexNumber() {
    if (indexNumber != kNoIndex) {
        return indexNumber;
    }
    AmbrelLinkARADocumentController* controller = getController();
    const std::string key = regionKey();
    const std::string indexPath = WideToUtf8(controller->sharedFolder) + "/ARAindex";
    uint32_t number = 0;
    {
        std::ifstream index(indexPath);
        std::string line;
        while (index.is_open() && std::getline(index, line)) {
            if (line == key) {
                indexNumber = number;
                return indexNumber;
            }
            ++number;
        }
        if (index.bad()) {
            controller->appendLog("Error opening ARAindex (bad)");
        } else if (!index.is_open()) {
            controller->appendLog("Error opening ARAindex (fail)");
        }
    }
    std::ofstream append(indexPath, std::ios::app);
    if (append.is_open()) {
        append << KeyLine(key);
        append.flush();
    }
    if (append.bad()) {
        controller->appendLog("Error opening ARAindex for writing (bad)");
        return kNoIndex;
    }
    if (!append.is_open() || append.fail()) {
        controller->appendLog("Error opening ARAindex for writing (fail)");
        return kNoIndex;
    }
    indexNumber = number;
    return indexNumber;
}

const wchar_t* AmbrelLinkARAPlaybackRegion::getWavePath() {
    if (wavePathBuilt) {
        return wavePath;
    }
    wavePathBuilt = true;
    const uint32_t number = getIndexNumber();
    if (number == kNoIndex) {
        return wavePath;  // the key is not stored: its number could name another region's file
    }
    const std::wstring prefix = getController()->regionFilePrefix;
    wchar_t suffix[32];
    std::swprintf(suffix, 32, L" #%08x.wav", number);
    const std::wstring tail = suffix;
    std::wstring name;
    if (getName().has_value()) {
        const size_t prefixNameBytes = WideToUtf8(prefix.substr(prefix.rfind(L'/') + 1)).size();
        const size_t byteBudget = kFileNameBytes - prefixNameBytes - 1 - tail.size();
        const size_t fixedChars = prefix.size() + 1 + tail.size();
        const size_t charBudget = fixedChars < kWidePathChars - 1u ? kWidePathChars - 1u - fixedChars : 0;
        size_t bytes = 0;
        for (wchar_t c : Utf8ToWide(*getName())) {
            if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
                continue;
            }
            if (c == L':' || c == L'/') {
                c = L'_';
            }
            const size_t width = WideToUtf8(std::wstring(1, c)).size();
            if (bytes + width > byteBudget || name.size() + 1 > charBudget) {
                break;
            }
            bytes += width;
            name.push_back(c);
        }
        name.insert(name.begin(), L' ');
    }
    const std::wstring path = prefix + name + tail;
    if (path.size() < static_cast<size_t>(kWidePathChars)) {
        path.copy(wavePath, path.size());
        wavePath[path.size()] = 0;
    }
    return wavePath;
}
