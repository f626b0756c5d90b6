// One region export: reads the playback region's host audio (32-bit floats, 64 frames at a time) on a
// detached thread of its own and writes it as a 16-bit PCM WAVE file at the region's path, then records the
// workstation in "feplink.log" and asks the system to open the file with Korvo. Made and destroyed on the
// host's main thread, which waits for the export before the task goes; the thread touches the task only
// before it signals completion.
#pragma once

#include <cstdint>
#include <cstdio>
#include <future>
#include <memory>
#include <string>

#include "ara_host_readers.h"
#include "model_objects.h"

class TestAnalysisTask {
public:
    // Starts the export of region at once.
    explicit TestAnalysisTask(AmbrelLinkARAPlaybackRegion* region);
    // Waits until the export has finished.
    ~TestAnalysisTask();
    TestAnalysisTask(const TestAnalysisTask&) = delete;
    TestAnalysisTask& operator=(const TestAnalysisTask&) = delete;

    AmbrelLinkARAPlaybackRegion* getRegion() const { return region_; }
    bool isDone();  // waits at most 5 seconds; true when the export has finished
    void wait();    // waits until the export has finished

    // Creates the region file with the 44-byte header (RIFF size 36, data size 0); nullptr after logging
    // when channels is not 1 or 2 or the file cannot be created. Export thread.
    FILE* writeWaveHeader(int channels, double rate);
    // Sets the size fields of the written file, closes it, writes "feplink.log" and opens the file in Korvo.
    void finishExport(FILE* file);

private:
    void exportBody();

    AmbrelLinkARAPlaybackRegion* region_;
    std::unique_ptr<ARA::PlugIn::HostAudioReader> reader_;
    std::future<void> done_;
    // Read on the main thread at construction: the export never reads the document graph.
    std::wstring path_;
    int channels_;
    double rate_;
    int64_t position_;  // start in audio-modification samples
    int64_t total_;     // frames: end minus start in playback samples at the source's rate
};
