// The import roads of decoded sources: the open-file queue hands an MP3, FLAC or Ogg source here with
// its command id, decoded into the "TDir" folder of the shared folder, and an AIFF (or another file the
// media import reads), converted into the "AIFFTemp" folder; the wave file is handed to fepping.
// Converted files stay (a later import of a source with the same name replaces its file). Relies on the
// three decoders, media/av_import_media.h, platform/folders.h, the file layer and audio_io/fepping_task.h.
// Main thread.
#pragma once

#include <cstdint>

// Import command ids of the open-file queue.
constexpr int32_t kImportCommandMp3 = 1700;
constexpr int32_t kImportCommandAiff = 1702;
constexpr int32_t kImportCommandFlac = 1705;
constexpr int32_t kImportCommandOgg = 1706;
constexpr int32_t kImportCommandOggFlac = 1707;

// Decodes source (by the decoder of commandId) into "TDir/<source name without extension>.wav" in the
// shared folder, replacing an older file of that name, and starts fepping it (DLOpenWaveFile with
// store-undo set and start time 0). startSeconds and endSeconds are passed to the MP3 decoder (the
// queue passes -1 and -1). Returns 0 when a complete decode was handed to fepping; the decoder's
// negative result when it failed; -1 for an unknown command id (only the "TDir" folder is made).
int32_t DLImportDecodedFile(const char16_t* source, int32_t commandId, float startSeconds, float endSeconds);

// Converts source with AvImportMedia (no video path, the whole file) into "AIFFTemp/<source name
// without extension>.wav" in the shared folder, deleting an older file of that name first (the folder
// is made when missing). When exactly one audio track was converted into it, starts fepping it
// (DLOpenWaveFile with store-undo set and start time 0); any other result (a failure, no audio, or two or
// more tracks, written as numbered files) shows "ER_DLOpeningErrOnMac". commandId (1702, 1709 to 1714) is
// not used. Returns AvImportMedia's result: 1 when the file was converted and handed to fepping.
int32_t AiffImport(const char16_t* source, int32_t commandId);
