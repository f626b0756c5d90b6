// Microphone access: whether the program may record audio, with the denial reported once a run. The
// authorisation comes from a status source; Linux lets every program record, so the built-in source
// answers authorised and is never asked to request access. Tests install a source that answers the
// other statuses. Main thread (the completion of a request may come on any thread).
#pragma once

#include <cstdint>

enum class MicrophoneStatus : int32_t {
    kNotDetermined = 0,
    kRestricted = 1,
    kDenied = 2,
    kAuthorised = 3,
};

// The authorisation source: the current status, and a request for access that calls completion with
// the answer (on any thread, now or later).
struct MicrophoneStatusSource {
    MicrophoneStatus (*status)();
    void (*request)(void (*completion)(bool granted));
};

// Installs a status source (null: the built-in one) and returns the one it replaces.
const MicrophoneStatusSource* SetMicrophoneStatusSource(const MicrophoneStatusSource* source);

// True when recording may go ahead. Denied: the denial message once a run, false; restricted: its
// message, false; not yet decided: requests access (DLMicrophoneAccessAnswered completes it) and
// returns answerIfUndecided; authorised or any other status: true.
bool DLCheckMicrophoneAccess(bool answerIfUndecided);

// The completion of an access request: shows the denial message when access was not granted.
void DLMicrophoneAccessAnswered(bool granted);

// Forgets that the denial was reported in this run (a new run starts without it). Tests and start-up.
void ResetMicrophoneDenialReported();
