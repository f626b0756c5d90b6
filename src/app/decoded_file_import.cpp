// The import roads of decoded sources: the "TDir" and "AIFFTemp" output names, the decoder chosen by
// the queue's command id or the media import, and the hand-over of a complete conversion to fepping.
// Relies on the decoders, media/av_import_media.h, platform/folders.h, platform/path_strings.h and the
// file layer. Main thread.
#include "app/decoded_file_import.h"

#include <string>

#include "audio_io/fepping_task.h"
#include "media/av_import_media.h"
#include "media/flac_decode.h"
#include "app/mp3_decode.h"
#include "media/ogg_decode.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_by_key.h"
#include "platform/path_strings.h"

namespace {

// "<shared folder>/<folderName>/<source name without extension>.wav", the folder made when missing and
// an older file of that name deleted.
std::u16string FreshOutputPath(const char16_t* folderName, const char16_t* source) {
    char16_t title[kPathStringCapacity];
    GetFileTitleNoExt(title, source);
    char16_t folder[kFolderPathCapacity];
    GetSharedFolderPath(folder, folderName);
    if (FileExists(folder) == 0) CreateFolder(folder);
    std::u16string output(folder);
    output += u"/";
    output += title;
    output += u".wav";
    if (FileExists(output.c_str()) != 0) DeleteFileChecked(output.c_str());
    return output;
}

}  // namespace

int32_t DLImportDecodedFile(const char16_t* source, int32_t commandId, float startSeconds, float endSeconds) {
    const std::u16string output = FreshOutputPath(u"TDir", source);

    int32_t result;
    switch (commandId) {
        case kImportCommandMp3:
            result = Mp3DecodeToWave(source, output.c_str(), 0, startSeconds, endSeconds);
            break;
        case kImportCommandFlac:
            result = FlacDecodeToWave(source, kFlacNative, output.c_str(), 0);
            break;
        case kImportCommandOgg:
            result = OggDecodeToWave(source, output.c_str(), 0);
            break;
        case kImportCommandOggFlac:
            result = FlacDecodeToWave(source, kFlacInOgg, output.c_str(), 0);
            break;
        default:
            return -1;
    }
    if (result != 0) return result;
    DLOpenWaveFile(output.c_str(), true, 0.0f);
    return 0;
}

int32_t AiffImport(const char16_t* source, int32_t /*commandId*/) {
    const std::u16string output = FreshOutputPath(u"AIFFTemp", source);
    const int32_t result = AvImportMedia(source, output.c_str(), nullptr, -1.0f, -1.0f);
    if (result == 1) {
        DLOpenWaveFile(output.c_str(), true, 0.0f);
    } else {
        ShowMessageByKey(0, "ER_DLOpeningErrOnMac");
    }
    return result;
}
