// The output format and the empty render file (see output_setup.h). Takes RenderFileMutex while it
// writes the file. Main thread.
#include "audio_io/output_setup.h"

#include "media/wave_writer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/mutex.h"
#include "render/output_format.h"
#include "render/render_file.h"

bool DLSetPlaybackFormat(uint32_t rate, uint32_t channels, uint32_t bits) {
    return MakeOutputFormat(&OutputFormat, rate, channels, bits);
}

int32_t DLCreateTempWaveFiles(uint32_t reserved1, uint32_t reserved2, uint32_t channels, const void* reserved3) {
    (void)reserved1;
    (void)reserved2;
    (void)reserved3;
    WaveFormat format{};
    if (!MakeOutputFormat(&format, OutputFormat.sampleRate, channels != 0 ? channels : OutputFormat.channels,
                          OutputFormat.bitsPerSample)) {
        return -1;
    }
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, u"TEMP.fw");
    MutexGuard lock(&RenderFileMutex);
    DLWaveWriter writer;
    DLWaveWriterInit(&writer);
    if (DLWaveWriterOpen(&writer, path, &format, kWaveWriterModeHeader) != 0) {
        if (FileExists(path) != 0) DeleteFileChecked(path);
        return -1;
    }
    DLWaveWriterClose(&writer);
    return 0;
}
