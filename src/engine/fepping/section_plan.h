// The section table of a file fep (room for 128; a plan cuts at most 4): the file's blocks cut into
// sections that are read and analysed concurrently, each section after the first starting one block before the previous one
// ends; and the block road counter that orders the stores of a capture run. Guarded by SectionMutex
// (engine_mutexes.h); planned on the fepping task, advanced by the feed and the workers.
#pragma once

#include <cstdint>

constexpr uint32_t kMaxSections = 128;

// One section: blocks [firstBlock, endBlock) of the run.
struct DLSection {
    int32_t firstBlock;
    int32_t endBlock;       // one past its last block
    int32_t nextRead;       // next block to hand out
    int32_t nextStore;      // next block whose slices may be stored
    int32_t activeWorkers;  // blocks of this section being analysed now
    float startTime;        // seconds: time step x F x first block
    float duration;         // seconds: time step x F x (end block - first block)
};

extern DLSection DLSections[kMaxSections];
extern uint32_t DLSectionCount;
// Blocks of one section that may be analysed at once (1 to 3), the run's worker budget shared out over its
// sections (DLPlanSections).
extern uint32_t DLPerSectionLimit;
// Blocks stored so far on the capture road.
extern int32_t DLBlockRoadCounter;

// Fills the section table for totalSamples sample frames at sampleRate: the hop of the default time
// step, blocks of DLBlockFrames frames, one section for every 16 blocks begun but at most 4 (1 while
// Command is held). The plan decides where the seams fall and so which notes a fep finds, so it follows
// the length alone: any worker budget finds the same notes. The budget min(DLWorkerBudget, the memory
// limit) sets DLPerSectionLimit. Takes SectionMutex. Fepping task (or a test).
void DLPlanSections(uint32_t totalSamples, uint32_t sampleRate);
// Measures the file at path under WaveFileMutex and plans its fep range ([*start, *end) in sample
// frames) with DLPlanSections. False, with a message when it cannot be opened, or silently when the
// range holds no samples.
bool DLPlanSourceSections(const char16_t* path, uint32_t* start, uint32_t* end);
// Hands out the next block: among sections below DLPerSectionLimit with blocks left, the one with the
// most blocks left (the earliest on a tie). While every section with blocks left is at its limit but fewer
// blocks are being analysed than the run has workers (a worker's own section is done), the section with
// the most blocks left that has at most DLPerSectionLimit being analysed, three at most (the earliest on a
// tie). Returns its index and the block in *block; otherwise waits for a worker's wake-up (DLWorkerWake);
// -1 when every section is exhausted or a stop was asked for while waiting.
int32_t DLNextSectionBlock(int32_t* block);
// The share of planned blocks handed out, 0..1 (0 when nothing is planned). Takes SectionMutex.
float DLSectionProgress();
