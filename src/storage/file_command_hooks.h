// The services of the application shell that the File menu's document commands call: the questions
// they ask the user, the open and save panels, the busy test of audio input, stopping playback, the
// audio export format last chosen and the Harmonic Editor's refresh after a revert. Storage declares them here and calls them through FileCommandAsk*; the shell
// installs the real alerts at start-up (SetFileCommandHooks); a missing one has the harmless default
// its member names. Main thread.
#pragma once

#include <cstdint>

// The answers of FileCommandAskYesNoCancel, as the message box gives them.
constexpr int32_t kFileAnswerCancel = 2;
constexpr int32_t kFileAnswerYes = 6;
constexpr int32_t kFileAnswerNo = 7;

// The installed services; a null member falls back to the default written beside it.
struct FileCommandHooks {
    // Asks a Yes/No question (the text's first paragraph is the question); true on Yes.
    // Default: false (No).
    bool (*askYesNo)(const char16_t* text);
    // Asks under title with Yes/No/Cancel (cancellable) or Yes/No buttons; answers kFileAnswerYes,
    // kFileAnswerNo or kFileAnswerCancel. Default: kFileAnswerNo.
    int32_t (*askYesNoCancel)(const char16_t* title, const char16_t* text, bool cancellable);
    // Whether audio is being loaded, recorded or processed (telling the user so). Default: false.
    bool (*inputBusy)();
    // Stops live input into layers when it runs. Default: nothing.
    void (*stopLiveInputIfActive)();
    // Shows the open panel in its default mode. Default: nothing.
    void (*showOpenPanel)();
    // Shows the save panel in mode (9 save as, 10 save a copy) for the entry (forCut: its current
    // FepCut), proposing proposedName. Default: nothing.
    void (*showSaveAsPanel)(int32_t mode, int32_t index, bool forCut, const char16_t* proposedName);
    // Stops playback. Default: nothing.
    void (*stopPlayback)();
    // The audio export format last chosen: 2 MP3, 3 FLAC, 4 Ogg, 5 AIFF, other values WAV.
    // Default: 0 (WAV).
    int32_t (*exportFormat)();
    // Lets the Harmonic Editor FepScript show the changed notes anew. Default: nothing.
    void (*refreshHarmonicEditor)();
};

// Installs the services (null members take their defaults) and returns the ones they replace.
// Start-up, main thread.
FileCommandHooks SetFileCommandHooks(FileCommandHooks hooks);

// Calls of the installed services, each with its default when none is installed.
bool FileCommandAskYesNo(const char16_t* text);
int32_t FileCommandAskYesNoCancel(const char16_t* title, const char16_t* text, bool cancellable);
bool FileCommandInputBusy();
void FileCommandStopLiveInputIfActive();
void FileCommandShowOpenPanel();
void FileCommandShowSaveAsPanel(int32_t mode, int32_t index, bool forCut, const char16_t* proposedName);
void FileCommandStopPlayback();
int32_t FileCommandExportFormat();
void FileCommandRefreshHarmonicEditor();
