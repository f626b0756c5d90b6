// The import road of compressed audio sources: the "TDir" output name, the decoder chosen by the
// queue's command id, and the hand-over of a complete decode to fepping.
// Relies on the decoders, platform/folders.h, platform/path_strings.h and the file layer. Main thread.
#include "media/decoded_file_import.h"

#include <string>

#include "engine/fepping_task.h"
#include "media/flac_decode.h"
#include "media/mp3_decode.h"
#include "media/ogg_decode.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/path_strings.h"

int32_t DLImportDecodedFile(const char16_t* source, int32_t commandId, float startSeconds, float endSeconds) {
    char16_t title[kPathStringCapacity];
    GetFileTitleNoExt(title, source);
    char16_t folder[kFolderPathCapacity];
    GetSharedFolderPath(folder, u"TDir");
    if (FileExists(folder) == 0) CreateFolder(folder);
    std::u16string output(folder);
    output += u"/";
    output += title;
    output += u".wav";
    if (FileExists(output.c_str()) != 0) DeleteFileChecked(output.c_str());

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
