// Microphone access (see microphone_access.h). The once-a-run flag is main-thread state.
#include "audio_io/capture/microphone_access.h"

#include <atomic>

#include "platform/message_box.h"

namespace {

// Turns an authorisation status into a yes or no for recording and shows a message with a refusal.
// The status comes through Source(), which falls back to a built-in source that grants access. An
// undecided status gets the caller's own answer at once, while the real one arrives later through
// DLMicrophoneAccessAnswered.
constexpr const char16_t* kDeniedText =
    u"Korvo cannot record audio because you have denied access.\n\nTo record audio, please allow Korvo access "
    u"to the microphone in System Preferences.";
constexpr const char16_t* kRestrictedText = u"Korvo cannot record audio because of restrictions.";

MicrophoneStatus LinuxStatus() { return MicrophoneStatus::kAuthorised; }
void LinuxRequest(void (*completion)(bool)) { completion(true); }

const MicrophoneStatusSource kLinuxSource = {LinuxStatus, LinuxRequest};
std::atomic<const MicrophoneStatusSource*> installedSource{nullptr};
bool denialReported = false;

const MicrophoneStatusSource& Source() {
    const MicrophoneStatusSource* source = installedSource.load();
    return source != nullptr ? *source : kLinuxSource;
}

}  // namespace

const MicrophoneStatusSource* SetMicrophoneStatusSource(const MicrophoneStatusSource* source) {
    return installedSource.exchange(source);
}

bool DLCheckMicrophoneAccess(bool answerIfUndecided) {
    switch (Source().status()) {
        case MicrophoneStatus::kAuthorised:
            return true;
        case MicrophoneStatus::kDenied:
            if (!denialReported) {
                // Raised before the message, so a check made while it is showing stays quiet.
                denialReported = true;
                ShowMessage(0, kDeniedText, 0);
            }
            return false;
        case MicrophoneStatus::kRestricted:
            // No flag guards this message, so it appears at each restricted check.
            ShowMessage(0, kRestrictedText, 0);
            return false;
        case MicrophoneStatus::kNotDetermined:
            // The completion cannot change the value returned here, even if it runs inside this
            // call.
            Source().request(DLMicrophoneAccessAnswered);
            return answerIfUndecided;
    }
    return true;
}

void DLMicrophoneAccessAnswered(bool granted) {
    if (!granted) ShowMessage(0, kDeniedText, 0);
}

void ResetMicrophoneDenialReported() { denialReported = false; }
