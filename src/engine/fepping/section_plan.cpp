// The section table and its planning (see section_plan.h). Relies on the analysis parameters (block
// frames), the worker budget and memory limit (analysis_workers.h) and the key state for Command.
#include "engine/fepping/section_plan.h"

#include <algorithm>

#include "platform/message_box.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/wave_checks.h"
#include "engine/fepping/wake_signal.h"
#include "engine/fepping_options.h"
#include "platform/key_state.h"
#include "platform/task.h"

DLSection DLSections[kMaxSections] = {};
uint32_t DLSectionCount = 0;
uint32_t DLPerSectionLimit = 2;
int32_t DLBlockRoadCounter = 0;

namespace {

// Key code of the Command key (Ctrl on Linux); held while a fep starts, it asks for one section.
constexpr int32_t kCommandKey = 55;
// The fewest blocks of a section (about 12 s at 44.1 kHz) and the most sections a file is cut into: a
// section after the first analyses its predecessor's last block again, so every section costs a block;
// four chains of two workers keep eight busy.
constexpr int32_t kMinSectionBlocks = 16;
constexpr int32_t kPlannedSections = 4;
// The most blocks of one chain analysed at once.
constexpr int32_t kMostBlocksAChain = 3;
// The default analysis time step, seconds.
constexpr double kDefaultTimeStep = 1.0 / 64.0;

uint32_t HopForRate(uint32_t rate) {
    const uint32_t v = static_cast<uint32_t>(rate * kDefaultTimeStep + 1.0);
    uint32_t hop = 2;
    while (hop * 2 <= v && hop < 32768) hop *= 2;
    return hop;
}

}  // namespace

void DLPlanSections(uint32_t totalSamples, uint32_t sampleRate) {
    const uint32_t hop = HopForRate(sampleRate);
    const uint32_t blockFrames = std::max<uint32_t>(1, DLBlockFrames);
    const uint64_t blockSamples = static_cast<uint64_t>(blockFrames) * hop;
    const int32_t blocks = static_cast<int32_t>((totalSamples + blockSamples - 1) / blockSamples);
    const uint32_t budget = std::min(DLWorkerBudget(), DLMemoryWorkerLimit);
    const bool oneSection = IsKeyDown(kCommandKey, false);
    const double timeStep = sampleRate > 0 ? static_cast<double>(hop) / sampleRate : kDefaultTimeStep;

    // The cut follows the file's length alone, so a fep finds the same notes whatever the machine's
    // worker budget: a section of at least kMinSectionBlocks blocks, at most kPlannedSections of them.
    // The budget only says how many workers each section's chain may have at once; a chain's blocks are
    // handed over in order, so that does not move a note.
    const int32_t wanted = oneSection ? 1
                                      : std::min<int32_t>(kPlannedSections,
                                                          (blocks + kMinSectionBlocks - 1) / kMinSectionBlocks);

    MutexGuard guard(&SectionMutex);
    const int32_t count = std::max<int32_t>(1, std::min<int32_t>(wanted, blocks));
    const int32_t per = (blocks + count - 1) / count;
    const int32_t base = blocks / count;
    // The first sections take per blocks, the later ones base; each later section starts on the previous
    // one's last block so the seam is analysed by both.
    int32_t p = 0;
    int32_t r = count * base;
    for (int32_t i = 0; i < count; ++i) {
        DLSections[i].firstBlock = std::max(0, p - 1);
        p += blocks - p <= r ? base : per;
        DLSections[i].endBlock = p;
        r -= base;
    }
    for (int32_t i = 0; i < count; ++i) {
        DLSection& section = DLSections[i];
        section.nextRead = section.firstBlock;
        section.nextStore = section.firstBlock;
        section.activeWorkers = 0;
        section.startTime = static_cast<float>(timeStep * blockFrames * section.firstBlock);
        section.duration = static_cast<float>(timeStep * blockFrames * (section.endBlock - section.firstBlock));
    }
    DLSectionCount = static_cast<uint32_t>(count);
    // The budget shared out over the chains: a chain's second block selects and links beside its
    // predecessor, a third selects ahead while the two before it link; a fourth would only wait.
    const uint32_t share = (budget + static_cast<uint32_t>(count) - 1) / static_cast<uint32_t>(count);
    DLPerSectionLimit = std::clamp<uint32_t>(share, 1, static_cast<uint32_t>(kMostBlocksAChain));
}

bool DLPlanSourceSections(const char16_t* path, uint32_t* start, uint32_t* end) {
    DLWaveReader reader = {};
    uint32_t frames = 0;
    uint32_t rate = 0;
    {
        MutexGuard guard(&WaveFileMutex);
        if (DLWaveReaderOpen(&reader, path, 0) != 0) {
            guard.Release();
            ShowMessage(0, u"Input Wave file could not be opened by DLOpenFullWaveFileInConcurrentSections (1)", 0);
            return false;
        }
        frames = reader.sampleCount == kWaveFieldAbsent ? 0 : reader.sampleCount;
        rate = reader.format->sampleRate;
        DLWaveReaderClose(&reader);
    }
    if (frames == 0) return false;
    uint32_t first = 0;
    if (FepRangeStart > 0.0f) {
        first = std::min<uint32_t>(frames, static_cast<uint32_t>(FepRangeStart * rate + 0.5));
    }
    uint32_t last = frames;
    if (FepRangeEnd >= 0.0f) last = std::min<uint32_t>(frames, static_cast<uint32_t>(FepRangeEnd * rate + 0.5));
    if (last <= first) return false;
    *start = first;
    *end = last;
    DLPlanSections(last - first, rate);
    return true;
}

int32_t DLNextSectionBlock(int32_t* block) {
    for (;;) {
        const uint64_t ticket = DLWorkerWake.Ticket();
        bool someAtLimit = false;
        {
            MutexGuard guard(&SectionMutex);
            int32_t chosen = -1;
            int32_t helped = -1;
            int32_t busy = 0;
            for (uint32_t i = 0; i < DLSectionCount; ++i) {
                DLSection& section = DLSections[i];
                busy += section.activeWorkers;
                if (section.nextRead >= section.endBlock) continue;
                if (section.activeWorkers >= static_cast<int32_t>(DLPerSectionLimit)) {
                    someAtLimit = true;
                    // A helper adds one block to a chain's own: a single worker's chain gets a second
                    // block beside its predecessor's later stages, a pair's a third, which selects ahead
                    // while the two before it link; one more would only wait.
                    if (section.activeWorkers < std::min<int32_t>(static_cast<int32_t>(DLPerSectionLimit) + 1,
                                                                  kMostBlocksAChain) &&
                        (helped < 0 || section.endBlock - section.nextRead >
                                           DLSections[helped].endBlock - DLSections[helped].nextRead)) {
                        helped = static_cast<int32_t>(i);
                    }
                    continue;
                }
                // The chain with the most blocks left, so that chains sharing few workers end together.
                const int32_t left = section.endBlock - section.nextRead;
                if (chosen < 0 || left > DLSections[chosen].endBlock - DLSections[chosen].nextRead) {
                    chosen = static_cast<int32_t>(i);
                }
            }
            // A worker whose section has no blocks left takes the next block of the section with the
            // most left: the block's spectra and peaks run beside its predecessor's later stages, so
            // the costliest chains get the cores that would otherwise wait for the run's end. The run
            // makes no worker for it: only one whose own section is done (none holds a block) helps.
            if (chosen < 0 && helped >= 0 && busy < static_cast<int32_t>(DLWorkerCount)) chosen = helped;
            if (chosen >= 0) {
                DLSection& section = DLSections[chosen];
                section.activeWorkers += 1;
                *block = section.nextRead;
                section.nextRead += 1;
                return chosen;
            }
        }
        // A stop ends the wait too: the workers it would wait for are leaving without storing.
        if (!someAtLimit || FeppingStopRequested.load() != 0) return -1;
        DLWorkerWake.WaitAfter(ticket, kFeppingWaitLimitMs);
    }
}

float DLSectionProgress() {
    MutexGuard guard(&SectionMutex);
    int64_t handed = 0;
    int64_t planned = 0;
    for (uint32_t i = 0; i < DLSectionCount; ++i) {
        const DLSection& section = DLSections[i];
        // A section whose first block is not handed out yet counts 0, not -1: a later section starts on
        // its predecessor's last block, so the plain difference would pull the share below 0.
        handed += std::max(0, std::max(0, section.nextRead - 1) - section.firstBlock);
        planned += section.endBlock - section.firstBlock;
    }
    return planned > 0 ? static_cast<float>(handed) / static_cast<float>(planned) : 0.0f;
}
