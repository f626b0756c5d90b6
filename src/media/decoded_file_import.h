// The import road of compressed audio sources: the open-file queue hands an MP3, FLAC or Ogg source
// here with its command id; it is decoded into the "TDir" folder of the shared folder and the decoded
// wave file is handed to fepping. Decoded files stay in "TDir" (a later import of a source with the
// same name replaces its file). Relies on the three decoders, platform/folders.h, the file layer and
// engine/fepping_task.h. Main thread.
#pragma once

#include <cstdint>

// Import command ids of the open-file queue.
constexpr int32_t kImportCommandMp3 = 1700;
constexpr int32_t kImportCommandFlac = 1705;
constexpr int32_t kImportCommandOgg = 1706;
constexpr int32_t kImportCommandOggFlac = 1707;

// Decodes source (by the decoder of commandId) into "TDir/<source name without extension>.wav" in the
// shared folder, replacing an older file of that name, and starts fepping it (DLOpenWaveFile with
// store-undo set and start time 0). startSeconds and endSeconds are passed to the MP3 decoder (the
// queue passes -1 and -1). Returns 0 when a complete decode was handed to fepping; the decoder's
// negative result when it failed; -1 for an unknown command id (only the "TDir" folder is made).
int32_t DLImportDecodedFile(const char16_t* source, int32_t commandId, float startSeconds, float endSeconds);
