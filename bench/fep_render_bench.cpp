// End-to-end figures of fepping and rendering: feps a WAVE file into a new track, saves the project,
// renders the unedited notes back through the chunked mixer into a 32-bit float WAVE file (the input's rate
// and channels, at most two), and prints the wall and CPU time (all threads) of each stage, the fep's CPU
// split into the workers' block analysis, their slice store and the rest, fepping's real-time factor (audio
// seconds per wall second) and CPU seconds per audio second, the peak resident memory (of the whole run and
// by the fep's end), the note count, the render's length and level against the input, and the
// signal-to-noise ratio of the render against the input (both mixed to mono, aligned by the
// cross-correlation peak within +-1 s, 10 log10(sum x^2 / sum (x - y)^2) over the overlap; a silent render
// has no peak to align by and gets no ratio). HOME and the XDG folders point at a scratch folder inside the
// output folder, so the user's own settings and shared folder are never touched. The analysis mode is a
// voice count or mode code as the fep options give it (default 65286, the first instrument kind of the
// Fepper's table); 0 keeps only the unpitched band road; the mode's name is printed beside it. With --csv
// the notes are written as CSV, one a line: onset s, offset s, pitch as a MIDI note and the cents of the
// mean fundamental from it, percussion flag (1 or 0) and layer id; bench/compare_notes.py compares two such
// lists. --workers n sets the processor counts the worker budget is made from (to measure how the fep
// scales). --blocks prints each block's section, analysis times and store time, the CPU seconds of each
// analysis stage and the waits for the predecessor and the store turn, the stages summed over the run,
// and how many analyses ran at once on average. bench/make_mixed_recording.py makes mixed recordings to measure. A developer's measuring tool:
// built with the tree, not run by the tests.
//
//   fep_render_bench input.wav output-folder [analysis-mode] [--csv notes.csv] [--workers n] [--blocks]
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/global_locks.h"
#include "app/shell_hooks.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/harmonics/sine_table.h"
#include "document/tracks/track_table.h"
#include "engine/analysis/block_analysis.h"
#include "engine/analysis/block_state.h"
#include "engine/fepper/fepper_options.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping_options.h"
#include "audio_io/fepping_task.h"
#include "platform/app_folder_tree.h"
#include "platform/fft.h"
#include "platform/folders.h"
#include "platform/main_queue.h"
#include "platform/system_info.h"
#include "recognition/instrument_types.h"
#include "render/render_file.h"
#include "storage/fep_list.h"
#include "storage/project_save.h"

namespace {

using Clock = std::chrono::steady_clock;

// The correlation that aligns the render looks at most this many samples of each signal.
constexpr size_t kAlignWindow = size_t{1} << 21;

struct MonoWave {
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<double> samples;  // the channels' mean, full scale 1.0
};

uint32_t LittleU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t LittleU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Reads a PCM (8, 16, 24, 32 bits) or float (32 bits) WAVE file mixed to mono. False when it is not one.
bool ReadMonoWave(const std::string& path, MonoWave* wave) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    uint16_t tag = 0;
    uint16_t bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = LittleU32(bytes.data() + at + 4);
        const uint8_t* body = bytes.data() + at + 8;
        const size_t available = std::min<size_t>(size, bytes.size() - at - 8);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && available >= 16) {
            tag = LittleU16(body);
            wave->channels = LittleU16(body + 2);
            wave->rate = LittleU32(body + 4);
            bits = LittleU16(body + 14);
            if (tag == 0xFFFE && available >= 26) tag = LittleU16(body + 24);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && wave->channels > 0 && bits >= 8) {
            const size_t width = bits / 8;
            const size_t frames = available / (width * wave->channels);
            wave->samples.assign(frames, 0.0);
            for (size_t f = 0; f < frames; ++f) {
                double sum = 0.0;
                for (size_t c = 0; c < wave->channels; ++c) {
                    const uint8_t* s = body + (f * wave->channels + c) * width;
                    if (tag == 3 && bits == 32) {
                        float value;
                        std::memcpy(&value, s, 4);
                        sum += value;
                    } else if (bits == 8) {
                        sum += (s[0] - 128) / 128.0;
                    } else if (bits == 16) {
                        sum += static_cast<int16_t>(LittleU16(s)) / 32768.0;
                    } else if (bits == 24) {
                        sum += static_cast<int32_t>(static_cast<uint32_t>(s[0] << 8 | s[1] << 16 | s[2] << 24)) / 2147483648.0;
                    } else if (bits == 32) {
                        sum += static_cast<int32_t>(LittleU32(s)) / 2147483648.0;
                    }
                }
                wave->samples[f] = sum / wave->channels;
            }
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// The lag k (|k| <= maxLag) at which x[m + k] best matches y[m], by FFT cross-correlation over the
// first kAlignWindow samples of each.
int64_t BestLag(const std::vector<double>& x, const std::vector<double>& y, int64_t maxLag) {
    const size_t nx = std::min(x.size(), kAlignWindow);
    const size_t ny = std::min(y.size(), kAlignWindow);
    size_t n = 1;
    while (n < nx + ny) n <<= 1;
    std::vector<double> fx(2 * n, 0.0), fy(2 * n, 0.0);
    for (size_t i = 0; i < nx; ++i) fx[2 * i] = x[i];
    for (size_t i = 0; i < ny; ++i) fy[2 * i] = y[i];
    ComplexFFT(fx.data(), fx.data(), static_cast<uint32_t>(n), 0);
    ComplexFFT(fy.data(), fy.data(), static_cast<uint32_t>(n), 0);
    // R = X conj(Y); the correlation is inverse(R) = conj(forward(conj(R))) / n, real here.
    for (size_t k = 0; k < n; ++k) {
        const double re = fx[2 * k] * fy[2 * k] + fx[2 * k + 1] * fy[2 * k + 1];
        const double im = fx[2 * k + 1] * fy[2 * k] - fx[2 * k] * fy[2 * k + 1];
        fx[2 * k] = re;
        fx[2 * k + 1] = -im;
    }
    ComplexFFT(fx.data(), fx.data(), static_cast<uint32_t>(n), 0);
    int64_t best = 0;
    double bestValue = -1e300;
    for (int64_t k = -maxLag; k <= maxLag; ++k) {
        const double value = fx[2 * static_cast<size_t>((k + static_cast<int64_t>(n)) % static_cast<int64_t>(n))];
        if (value > bestValue) {
            bestValue = value;
            best = k;
        }
    }
    return best;
}

// The sums of the comparison over the overlap of x (shifted by lag) and y.
struct Overlap {
    double signal = 0.0;    // sum of x^2
    double noise = 0.0;     // sum of (x - y)^2
    double rendered = 0.0;  // sum of y^2
    int64_t samples = 0;
};

Overlap CompareAt(const std::vector<double>& x, const std::vector<double>& y, int64_t lag) {
    Overlap sums;
    for (int64_t m = std::max<int64_t>(0, -lag); m < static_cast<int64_t>(y.size()); ++m) {
        if (m + lag >= static_cast<int64_t>(x.size())) break;
        const double a = x[m + lag];
        sums.signal += a * a;
        sums.noise += (a - y[m]) * (a - y[m]);
        sums.rendered += y[m] * y[m];
        ++sums.samples;
    }
    return sums;
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// CPU seconds of the calling thread so far.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The CPU time of the workers' stages, summed over all workers: each block's analysis (bands, peaks,
// harmonic groups, partial tracks, segmentation) and its store as slices, timed around the standard
// per-block work.
std::atomic<int64_t> AnalyseNanoseconds{0};
std::atomic<int64_t> StoreNanoseconds{0};
std::atomic<int32_t> BlocksAnalysed{0};

// One block's times for --blocks: wall seconds from the fep's start at the analysis's start and end
// and at the store's start and end, the analysis's CPU seconds, and each analysis stage's CPU and wall
// seconds (DLBlockStageHook; a stage's wall less its CPU is mostly waiting for the predecessor, or
// the machine's other load).
struct BlockTimes {
    int32_t section = 0;
    int32_t block = 0;
    double analyseStart = 0.0;
    double analyseEnd = 0.0;
    double storeStart = 0.0;
    double storeEnd = 0.0;
    double analyseCpu = 0.0;
    double storeCpu = 0.0;
    double stageCpu[kBlockStageCount] = {};
    double stageWall[kBlockStageCount] = {};
};
Clock::time_point FepStart;
std::mutex BlockTimesMutex;
std::vector<BlockTimes> BlockTimeList;
thread_local BlockTimes CurrentBlock;

double SinceFepStart() { return std::chrono::duration<double>(Clock::now() - FepStart).count(); }

// The stage the calling worker is in and when it began (CPU and wall seconds).
thread_local int CurrentStage = -1;
thread_local double StageCpuStart = 0.0;
thread_local double StageWallStart = 0.0;

// The stage hook: closes the stage that ran so far into the block's times and opens the next one.
void MarkStage(const DLBlockState*, DLBlockStage stage) {
    const double cpu = ThreadCpuSeconds();
    const double wall = SinceFepStart();
    if (CurrentStage >= 0 && CurrentStage < kBlockStageCount) {
        CurrentBlock.stageCpu[CurrentStage] += cpu - StageCpuStart;
        CurrentBlock.stageWall[CurrentStage] += wall - StageWallStart;
    }
    CurrentStage = static_cast<int>(stage);
    StageCpuStart = cpu;
    StageWallStart = wall;
}

constexpr const char* kStageNames[kBlockStageCount] = {"tables, hand-over", "band split", "spectra, peaks",
                                                       "harmonic groups", "partial linking", "track refinement",
                                                       "segmentation", "open tracks on"};

void TimedAnalyse(DLBlockState* state) {
    CurrentBlock = BlockTimes{};
    CurrentStage = -1;
    CurrentBlock.analyseStart = SinceFepStart();
    const double started = ThreadCpuSeconds();
    kStandardBlockWork.analyse(state);
    CurrentBlock.analyseCpu = ThreadCpuSeconds() - started;
    AnalyseNanoseconds += static_cast<int64_t>(CurrentBlock.analyseCpu * 1e9);
    CurrentBlock.analyseEnd = SinceFepStart();
    CurrentBlock.section = state->section;
    CurrentBlock.block = state->block;
    ++BlocksAnalysed;
}

void TimedStore(DLBlockState* state, int32_t fromFrame, int32_t toFrame) {
    CurrentBlock.storeStart = SinceFepStart();
    const double started = ThreadCpuSeconds();
    kStandardBlockWork.store(state, fromFrame, toFrame);
    CurrentBlock.storeCpu = ThreadCpuSeconds() - started;
    StoreNanoseconds += static_cast<int64_t>(CurrentBlock.storeCpu * 1e9);
    CurrentBlock.storeEnd = SinceFepStart();
    std::lock_guard<std::mutex> guard(BlockTimesMutex);
    BlockTimeList.push_back(CurrentBlock);
}

// Prints each block's times, in order of analysis start, with its stages' CPU seconds and its waits
// (the wall less the CPU of the peak stage, which waits for the predecessor's segment history and seam
// peaks, and of the group stage, which waits for its note window and open tracks; and the wall from
// the analysis's end to the store's start, the store turn); then the stages summed over the run and
// how many analyses ran at once on average.
void PrintBlockTimes(double fepSeconds) {
    std::sort(BlockTimeList.begin(), BlockTimeList.end(),
              [](const BlockTimes& a, const BlockTimes& b) { return a.analyseStart < b.analyseStart; });
    constexpr int kPeaks = static_cast<int>(DLBlockStage::kPeaks);
    constexpr int kGroups = static_cast<int>(DLBlockStage::kGroups);
    double busy = 0.0;
    double cpuSums[kBlockStageCount] = {};
    double wallSums[kBlockStageCount] = {};
    double storeWaits = 0.0;
    double storeWall = 0.0;
    double storeCpu = 0.0;
    std::printf("blocks           section block  analysis from .. to (CPU)   stored at (wall s from the fep's start)\n");
    std::printf("                   stage CPU s: tables bands peaks groups link refine segment open;"
                " waits s: peaks groups store turn\n");
    for (const BlockTimes& t : BlockTimeList) {
        std::printf("                 %7d %5d  %7.3f .. %7.3f (%6.3f)  %7.3f\n", t.section, t.block, t.analyseStart,
                    t.analyseEnd, t.analyseCpu, t.storeEnd);
        std::printf("                  ");
        for (int s = 0; s < kBlockStageCount; ++s) std::printf(" %6.3f", t.stageCpu[s]);
        const double storeWait = std::max(0.0, t.storeStart - t.analyseEnd);
        std::printf(";  %6.3f %6.3f %6.3f\n", t.stageWall[kPeaks] - t.stageCpu[kPeaks],
                    t.stageWall[kGroups] - t.stageCpu[kGroups], storeWait);
        busy += t.analyseEnd - t.analyseStart;
        for (int s = 0; s < kBlockStageCount; ++s) {
            cpuSums[s] += t.stageCpu[s];
            wallSums[s] += t.stageWall[s];
        }
        storeWaits += storeWait;
        storeWall += t.storeEnd - t.storeStart;
        storeCpu += t.storeCpu;
    }
    const double blocks = std::max<double>(1.0, static_cast<double>(BlockTimeList.size()));
    std::printf("stages           CPU s summed (a block)   wall s summed (a block)   wall less CPU (waiting, load)\n");
    for (int s = 0; s < kBlockStageCount; ++s) {
        std::printf("  %-18s %8.3f (%6.3f)  %8.3f (%6.3f)  %8.3f\n", kStageNames[s], cpuSums[s], cpuSums[s] / blocks,
                    wallSums[s], wallSums[s] / blocks, wallSums[s] - cpuSums[s]);
    }
    std::printf("  %-18s %8.3f (%6.3f)  %8.3f (%6.3f)  %8.3f\n", "store (slice lock)", storeCpu, storeCpu / blocks,
                storeWall, storeWall / blocks, storeWall - storeCpu);
    std::printf("  %-18s %17s  %8.3f (%6.3f)\n", "store turn wait", "", storeWaits, storeWaits / blocks);
    std::printf("analyses at once %.2f on average\n", fepSeconds > 0.0 ? busy / fepSeconds : 0.0);

    // Each section's chain: its blocks, how many began before their predecessor's analysis ended (a
    // second worker on the chain), the CPU of its blocks and its last store; and the serial tail after
    // the run's last store.
    std::map<int32_t, std::vector<const BlockTimes*>> chains;
    for (const BlockTimes& t : BlockTimeList) chains[t.section].push_back(&t);
    double lastStore = 0.0;
    std::printf("sections         blocks overlapped  CPU s   last store (wall s)\n");
    for (auto& [section, list] : chains) {
        std::sort(list.begin(), list.end(), [](const BlockTimes* a, const BlockTimes* b) { return a->block < b->block; });
        int32_t overlapped = 0;
        double cpu = 0.0;
        double last = 0.0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i > 0 && list[i]->block == list[i - 1]->block + 1 && list[i]->analyseStart < list[i - 1]->analyseEnd) {
                ++overlapped;
            }
            cpu += list[i]->analyseCpu + list[i]->storeCpu;
            last = std::max(last, list[i]->storeEnd);
        }
        lastStore = std::max(lastStore, last);
        std::printf("                 %7d %6zu %10d %7.3f %10.3f\n", section, list.size(), overlapped, cpu, last);
    }
    std::printf("tail after the last store %.3f s\n", fepSeconds - lastStore);
}

// CPU seconds of every thread of the process so far, user and system.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What the analysis mode code asks for, as the fep options and the instrument layers name it.
std::string ModeName(uint16_t mode) {
    switch (mode) {
        case kModeVoiceFew: return "single instrument: voice";
        case kMode65281: return "single instrument: guitar";
        case kModeLowPair: return "single instrument: bass";
        case kMode65283: return "single instrument: piano";
        case kModeVoicePair: return "voice pair";
        case kModeDense: return "dense";
        case kModeWideFew: return "single instrument: effects (wide, few voices)";
        case kMode65024: return "mode 65024";
        case 0: return "band notes only";
        default: return std::to_string(mode) + " voices a frame";
    }
}

// Writes the current track's notes as CSV; false when the file cannot be written.
bool WriteNotesCsv(const std::string& path, const DLTrack& track) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    std::fprintf(file, "onset_s,offset_s,midi_note,cents,percussion,layer\n");
    const DLNoteList& list = track.noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        const DLNoteData* body = note.part.body;
        if (body == nullptr) continue;
        const double f = note.part.frequency;
        const double pitch = f > 0.0 ? 69.0 + 12.0 * std::log2(f / 440.0) : 0.0;
        const long midi = std::lround(pitch);
        std::fprintf(file, "%.6f,%.6f,%ld,%.2f,%d,%u\n", note.start, note.end, midi, 100.0 * (pitch - midi),
                     NoteDataIsPercussion(body) ? 1 : 0, static_cast<unsigned>(body->layerBlock[0].layerId));
    }
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string csvPath;
    int32_t workers = 0;  // 0: as many as the processor count gives
    bool blockTimes = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--csv") == 0 && i + 1 < argc) {
            csvPath = argv[++i];
        } else if (std::strcmp(argv[i], "--blocks") == 0) {
            blockTimes = true;
        } else if (std::strcmp(argv[i], "--workers") == 0 && i + 1 < argc) {
            workers = static_cast<int32_t>(std::strtol(argv[++i], nullptr, 10));
        } else {
            args.emplace_back(argv[i]);
        }
    }
    if (args.size() != 2 && args.size() != 3) {
        std::fprintf(stderr,
                     "usage: %s input.wav output-folder [analysis-mode] [--csv notes.csv] [--workers n] [--blocks]\n",
                     argv[0]);
        return 2;
    }
    FepAnalysisMode = static_cast<uint16_t>(args.size() == 3 ? std::strtoul(args[2].c_str(), nullptr, 0)
                                                             : FepperInstrumentIdOfKind(0));
    std::printf("analysis mode    %u (%s)\n", static_cast<unsigned>(FepAnalysisMode), ModeName(FepAnalysisMode).c_str());
    const std::filesystem::path input = std::filesystem::absolute(args[0]);
    const std::filesystem::path output = std::filesystem::absolute(args[1]);
    const std::filesystem::path scratch = output / "bench_home";
    std::filesystem::create_directories(scratch);
    setenv("HOME", scratch.c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (scratch / "Documents").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (scratch / "Desktop").c_str(), 1);

    MonoWave source;
    if (!ReadMonoWave(input.string(), &source) || source.rate == 0) {
        std::fprintf(stderr, "%s is not a WAVE file this tool reads\n", args[0].c_str());
        return 1;
    }
    ReadProcessorInfo();
    if (workers > 0) {
        // The worker budget follows the processor counts.
        PhysicalCPUCount = workers;
        LogicalCPUCount = workers;
    }
    InitFolderGlobals();
    CreateAppFolders(0);
    CreateGlobalLocks();
    SineTableInit();
    NoteSetsInit();
    // Wired as the program and the Fepper are (their composition root): recognition reads the analysis
    // mode that decides a one-instrument fep's layer, bar-line detection runs, and the instrument types
    // with their timbre data let pitched notes be scored.
    InstallShellHooks();
    DefaultInstrumentList(nullptr);
    if (DLAddTrack(0, kAddTrackOneList, kAddTrackResetFormat, kAddTrackDeleteTempFiles, kAddTrackInPlace,
                   kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays) != 0) {
        std::fprintf(stderr, "no track could be made\n");
        return 1;
    }
    DLCurrentTrack = 0;

    DLBlockWork.analyse = TimedAnalyse;
    DLBlockWork.store = TimedStore;
    if (blockTimes) DLBlockStageHook = MarkStage;
    const auto fepStarted = Clock::now();
    FepStart = fepStarted;
    const double fepCpuStarted = ProcessCpuSeconds();
    const std::string inputText = input.string();
    const std::u16string inputPath(inputText.begin(), inputText.end());
    if (!DLOpenWaveFile(inputPath.c_str(), false, 0.0f)) {
        std::fprintf(stderr, "the fep did not start\n");
        return 1;
    }
    while (FeppingTaskExists.load() != 0) {
        DrainMainQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    DrainMainQueue();
    const double fepSeconds = Seconds(fepStarted);
    const double fepCpu = ProcessCpuSeconds() - fepCpuStarted;
    const uint32_t notes = DLTracks[0].noteLists[0].count;
    rusage afterFep{};
    getrusage(RUSAGE_SELF, &afterFep);

    const auto saveStarted = Clock::now();
    const double saveCpuStarted = ProcessCpuSeconds();
    const std::string projectPath = (output / "fep_render_bench.fep").string();
    const std::u16string project(projectPath.begin(), projectPath.end());
    const int32_t saved = DLSaveProject(project.c_str(), -1, true, false, false, -1, false, 0);
    const double saveSeconds = Seconds(saveStarted);
    const double saveCpu = ProcessCpuSeconds() - saveCpuStarted;

    const auto renderStarted = Clock::now();
    const double renderCpuStarted = ProcessCpuSeconds();
    const std::string renderPath = (output / "fep_render_bench.wav").string();
    const std::u16string render(renderPath.begin(), renderPath.end());
    const int32_t rendered = DLRenderTrackToWav(nullptr, render.c_str(), 0, true, source.rate,
                                                std::min<uint32_t>(2, source.channels), 32, 0, 0.0, -1.0);
    const double renderSeconds = Seconds(renderStarted);
    const double renderCpu = ProcessCpuSeconds() - renderCpuStarted;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double audioSeconds = static_cast<double>(source.samples.size()) / source.rate;
    std::printf("input            %s (%.2f s, %u Hz, %u channels)\n", input.c_str(), audioSeconds, source.rate,
                source.channels);
    std::printf("fep              %.3f s wall, %.3f s CPU, real-time factor %.2f, %.3f CPU s per audio s\n",
                fepSeconds, fepCpu, fepSeconds > 0.0 ? audioSeconds / fepSeconds : 0.0,
                audioSeconds > 0.0 ? fepCpu / audioSeconds : 0.0);
    const double analyseCpu = static_cast<double>(AnalyseNanoseconds.load()) / 1e9;
    const double storeCpu = static_cast<double>(StoreNanoseconds.load()) / 1e9;
    std::printf("  block analysis %.3f s CPU over %d blocks (bands, peaks, groups, tracks, segmentation)\n",
                analyseCpu, BlocksAnalysed.load());
    std::printf("  slice store    %.3f s CPU\n", storeCpu);
    std::printf("  the rest       %.3f s CPU (input feed, notes from slices, recognition, waiting)\n",
                fepCpu - analyseCpu - storeCpu);
    if (blockTimes) PrintBlockTimes(fepSeconds);
    std::printf("notes            %u\n", notes);
    std::printf("save             %.3f s wall, %.3f s CPU%s\n", saveSeconds, saveCpu, saved == 1 ? "" : " (FAILED)");
    std::printf("render           %.3f s wall, %.3f s CPU%s\n", renderSeconds, renderCpu,
                rendered == 1 ? "" : " (FAILED)");
    if (!csvPath.empty()) {
        const bool written = WriteNotesCsv(csvPath, DLTracks[0]);
        std::printf("notes CSV        %s%s\n", csvPath.c_str(), written ? "" : " (FAILED)");
    }
    std::printf("peak resident    %.1f MiB (%.1f MiB by the fep's end)\n", usage.ru_maxrss / 1024.0,
                afterFep.ru_maxrss / 1024.0);

    MonoWave back;
    if (rendered == 1 && ReadMonoWave(renderPath, &back)) {
        const int64_t lag = BestLag(source.samples, back.samples, source.rate);
        const Overlap sums = CompareAt(source.samples, back.samples, lag);
        std::printf("render length    %zu frames (input %zu)\n", back.samples.size(), source.samples.size());
        if (sums.rendered == 0.0 || sums.signal == 0.0) {
            // Nothing to align: a silent render (or input) has no correlation peak.
            std::printf("signal to noise  (silent render or input over %lld samples)\n",
                        static_cast<long long>(sums.samples));
        } else {
            std::printf("render lag       %lld samples\n", static_cast<long long>(lag));
            std::printf("render level     %+.2f dB against the input\n", 10.0 * std::log10(sums.rendered / sums.signal));
            std::printf("signal to noise  %.2f dB\n",
                        sums.noise > 0.0 ? 10.0 * std::log10(sums.signal / sums.noise) : INFINITY);
        }
    } else {
        std::printf("signal to noise  (no render)\n");
    }
    return rendered == 1 ? 0 : 1;
}
