// The editor and engine settings sequences (see editor_settings.h). Relies on platform/settings_store.h
// for the keys, platform/app_folder_tree.h for the shared-folder reset, platform/folders.h and
// platform/message_text.h for the default folders, the shell's meter-window record and preference marks,
// platform/message_by_key.h for the preference messages, editor/editor_state_routines.h for the playback
// mode, the track table and document/tracks/track_tempo.h for the time signature, and the media hand-overs'
// program ids and voice names (media/pro_tools_running.h, svp_export.h, svp_project_format.h).
// Main thread only.
#include "app/editor_settings.h"

#include <cstring>
#include <string>

#include "app/shell/engine_startup.h"
#include "app/preferences_window.h"
#include "app/shell_window_state.h"
#include "document/timing/playback_mode.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "editor/editor_state_routines.h"
#include "media/pro_tools_running.h"
#include "app/exports/svp_export.h"
#include "media/svp_project_format.h"
#include "platform/app_folder_tree.h"
#include "platform/folders.h"
#include "platform/message_by_key.h"
#include "platform/message_text.h"
#include "platform/settings_store.h"

namespace {

constexpr const char16_t* kGeneralGroup = u"General settings";
constexpr const char16_t* kGlobalGroup = u"Global settings";
// The keys of the hand-overs' outside programs, kept after the engine's own keys.
constexpr const char16_t* kProToolsIdKey = u"QD Pro Tools Desktop Entry";
constexpr const char16_t* kSvpProEditionKey = u"QD Vocal Synth Pro Desktop Entry";
constexpr const char16_t* kSvpBasicEditionKey = u"QD Vocal Synth Basic Desktop Entry";
constexpr const char16_t* kSvpMaleVoiceKey = u"QD Vocal Synth Male Voice";
constexpr const char16_t* kSvpFemaleVoiceKey = u"QD Vocal Synth Female Voice";

// The metronome runs from 30 beats per minute; anything slower (or negative) is a damaged value.
constexpr int32_t kSlowestMetronomeTempo = 30;
// The highest speed and quality choice a stored value may select; the ultra setting is offered only by
// the Fep options dialog for one run and is never kept.
constexpr int32_t kHighestStoredSpeedQuality = 2;
// The oldest separation model the engine still runs.
constexpr uint16_t kOldestEngineVersion = 4;

// Readers and writers of one group, so the sequences below read as lists of keys.
// The user's documents folder with the localised sub-folder of the message key, into a folder value.
void DefaultDocumentsFolder(const char* subFolderKey, char16_t* destination) {
    char16_t subFolder[256];
    LoadString(0, subFolderKey, subFolder, 256);
    GetUserDocumentsPath(destination, subFolder);
}

// The record that the settings read and write the time signature of: the current track, or slot 0.
DLTrack& SettingsTrack() { return DLTracks[MaxWithCurrentTrack(0)]; }

}  // namespace

void LoadDLGeneralSettings() {
    PreferencesTransient = {};
    const SettingsGroup group{kGeneralGroup};
    OpenSettingsGroup(group.name, kSettingCurrentUser);
    DLSettingValues& values = DLSettings;
    values.vstRhythmAnalysis = group.Bool(u"DL VST Rhythm Analysis", false);
    values.drawSmoothLines = group.Bool(u"DL Draw smooth lines", true);
    values.drawTransparencies = group.Bool(u"DL Draw transparencies", true);
    group.Bool(u"DL Draw gradients", true);
    values.drawGradients = false;
    values.metronomeState = group.Int(u"DL Metronome state", 1);
    values.metronomeTempo = group.Int(u"DL Metronome tempo", 120);
    if (values.metronomeTempo < kSlowestMetronomeTempo) values.metronomeTempo = 120;

    DLTrack& track = SettingsTrack();
    track.timeSigNumerator = static_cast<uint16_t>(group.Int(u"DL Timesig Top", 4));
    if (track.timeSigNumerator == 0) track.timeSigNumerator = 4;
    track.timeSigDenominator = static_cast<uint16_t>(group.Int(u"DL Timesig Bottom", 4));
    if (track.timeSigDenominator == 0) track.timeSigDenominator = 4;
    DLSetTimeSignature(track.timeSigNumerator, track.timeSigDenominator);
    track.timeSigType = static_cast<uint8_t>(group.Int(u"DL Timesig Type", 0));

    group.Text(u"DL Output Audio Device", u"", values.outputAudioDevice, kOutputDeviceUnits);
    values.playbackSampleRate = group.Int(u"DL Playback Sample Rate", 0);
    values.snapToBeatMarkers = group.Bool(u"DL Snap To Beat Markers", true) ? 1 : 0;
    values.snapToSemitoneGuides = group.Bool(u"DL Snap To Semitone Guides", true) ? 1 : 0;
    values.autoPitchToScale = group.Bool(u"DL Auto Pitch To Scale", false);
    OpenSettingsGroup(nullptr, kSettingCurrentUser);
}

void SaveDLGeneralSettings() {
    const SettingsGroup group{kGeneralGroup};
    OpenSettingsGroup(group.name, kSettingCurrentUser);
    const DLSettingValues& values = DLSettings;
    group.PutBool(u"DL VST Rhythm Analysis", values.vstRhythmAnalysis);
    group.PutBool(u"DL Draw smooth lines", values.drawSmoothLines);
    group.PutBool(u"DL Draw transparencies", values.drawTransparencies);
    group.PutBool(u"DL Draw gradients", values.drawGradients);
    group.PutInt(u"DL Metronome state", values.metronomeState);
    group.PutInt(u"DL Metronome tempo", values.metronomeTempo);
    const DLTrack& track = SettingsTrack();
    group.PutInt(u"DL Timesig Top", track.timeSigNumerator);
    group.PutInt(u"DL Timesig Bottom", track.timeSigDenominator);
    group.PutInt(u"DL Timesig Type", track.timeSigType);
    group.PutText(u"DL Output Audio Device", values.outputAudioDevice);
    group.PutInt(u"DL Playback Sample Rate", values.playbackSampleRate);
    group.PutBool(u"DL Snap To Beat Markers", values.snapToBeatMarkers != 0);
    group.PutBool(u"DL Snap To Semitone Guides", values.snapToSemitoneGuides != 0);
    group.PutBool(u"DL Auto Pitch To Scale", values.autoPitchToScale);
    OpenSettingsGroup(nullptr, kSettingCurrentUser);
}

void LoadDLGlobalSettings() {
    const SettingsGroup group{kGlobalGroup};
    OpenSettingsGroup(group.name, kSettingCurrentUser);
    DLSettingValues& values = DLSettings;
    PlaybackModeSetting = kPlaybackModeAudio;
    values.noteMode = 4;
    values.scaleMode = 32;
    values.noteScaleMode = 32;

    // The reset comes first: the keys after it may name folders inside the shared folder.
    if (group.Bool(u"QD Reset Mixes", false)) CreateAppFolders(1);

    values.showSpecsWarning = group.Bool(u"Show QDSpecsWarning dialog", true);
    values.showSpeedOrBackgroundRequest = group.Bool(u"Show SpeedOrBackground Request", true);
    group.Text(u"QD FepScript Save Directory", u"", values.fepScriptSaveDirectory, kSettingFolderUnits);
    if (values.fepScriptSaveDirectory[0] == 0) {
        DefaultDocumentsFolder("MGS_QDmyfepscripts", values.fepScriptSaveDirectory);
    }

    MeterWindowPlacement.width = static_cast<uint32_t>(group.Int(u"DL Meter width", 400));
    MeterWindowPlacement.height = static_cast<uint32_t>(group.Int(u"DL Meter height", 256));
    MeterWindowPlacement.xOffset = group.Int(u"DL Meter x-offset", 200);
    MeterWindowPlacement.yOffset = group.Int(u"DL Meter y-offset", -78);
    MeterWindowPlacement.anchorCorner = static_cast<uint8_t>(group.Int(u"DL Meter anchor", 2));

    group.Text(u"DL Default Instrument", u"Piano", values.defaultInstrument, kDefaultInstrumentUnits);
    values.showSpeedWarning = group.Bool(u"Show DLSpeedWarning dialog", true);
    values.boostSpeed = group.Bool(u"DL Boost speed", false);
    values.inputWaveQuality = group.Int(u"DL Input wave quality", 1);
    values.displayMeterWindow = group.Bool(u"DL Display Meter Window", true);
    values.saveFilter = group.Int(u"DL Save Filter", 0);
    group.Text(u"DL Save Directory", u"", values.saveDirectory, kSettingFolderUnits);
    if (values.saveDirectory[0] == 0) DefaultDocumentsFolder("MGS_FCmyrecordedmusic", values.saveDirectory);
    values.saveTiming = 2;
    values.sameInstrumentAllTracks = group.Bool(u"DL Same Instrument All Tracks", false);

    values.singleInstrumentChoice =
        static_cast<uint16_t>(group.Int(u"QD Fepper Single Instrument Choice", values.singleInstrumentChoice));
    values.feplinkSeparationChoice = static_cast<uint32_t>(group.Int(
        u"QD Fepper FepLink Separation Engine Choice", static_cast<int32_t>(values.feplinkSeparationChoice)));
    values.separationChoice = static_cast<uint32_t>(
        group.Int(u"QD Fepper Separation Engine Choice", static_cast<int32_t>(values.separationChoice)));
    values.separateBass = group.Bool(u"QD Fepper Multiple Instrument Bass Choice", values.separateBass);
    values.separateDrums = group.Bool(u"QD Fepper Multiple Instrument Drums Choice", values.separateDrums);
    values.separateVoice = group.Bool(u"QD Fepper Multiple Instrument Voice Choice", values.separateVoice);
    values.separateOther = group.Bool(u"QD Fepper Multiple Instrument Other Choice", values.separateOther);
    values.separateGuitarPiano =
        group.Bool(u"QD Fepper Multiple Instrument Guitar Piano Choice", values.separateGuitarPiano);
    values.downmixToMono = group.Bool(u"QD Fepper Downmix to Mono", values.downmixToMono);
    values.saveStemsOnly = group.Bool(u"QD Fepper Save Stems Only", values.saveStemsOnly);
    values.useGpu = group.Bool(u"QD Fepper Use GPU", values.useGpu);
    values.speedQualityChoice = group.Int(u"QD Fepper Speed Quality Choice", values.speedQualityChoice);
    // A stored choice above the highest kept one is brought down to it; the unset value -1 stays.
    if (values.speedQualityChoice > kHighestStoredSpeedQuality) values.speedQualityChoice = kHighestStoredSpeedQuality;
    values.mlEngineVersion =
        static_cast<uint16_t>(group.Int(u"QD Fepper ML Engine Version", values.mlEngineVersion));
    if (values.mlEngineVersion < kOldestEngineVersion) values.mlEngineVersion = kOldestEngineVersion;
    values.shownHQMessage = group.Bool(u"QD Fepper Shown HQ Message", values.shownHQMessage);

    values.reduceThreads = group.Bool(u"QD Fepper Reduce Threads", false);
    values.useCloud = false;
    values.showLowCoresWarning = group.Bool(u"Show DLLowCoresWarning dialog", true);

    // The outside programs the hand-overs look for, by desktop-entry id, and the vocal synthesiser's
    // default voice names. Empty by default: no such program ships with Debian, so a hand-over finds
    // none until the user names one here.
    group.Text(kProToolsIdKey, u"", ProToolsDesktopEntryId, kProToolsDesktopEntryIdUnits);
    group.Text(kSvpProEditionKey, u"", SvpProEditionId, kSvpEditionIdUnits);
    group.Text(kSvpBasicEditionKey, u"", SvpBasicEditionId, kSvpEditionIdUnits);
    group.Text(kSvpMaleVoiceKey, u"", SvpMaleVoiceName, kSvpVoiceNameUnits);
    group.Text(kSvpFemaleVoiceKey, u"", SvpFemaleVoiceName, kSvpVoiceNameUnits);
    OpenSettingsGroup(nullptr, kSettingCurrentUser);
}

void SaveDLGlobalSettings() {
    const SettingsGroup group{kGlobalGroup};
    OpenSettingsGroup(group.name, kSettingCurrentUser);
    const DLSettingValues& values = DLSettings;
    group.PutInt(u"DL Playback Mode", static_cast<int32_t>(PlaybackModeSetting));
    group.PutInt(u"DL Note Mode", values.noteMode);
    group.PutInt(u"DL Scale Mode", values.scaleMode);
    group.PutInt(u"DL Note Scale Mode", values.noteScaleMode);
    group.PutInt(u"DL Meter width", static_cast<int32_t>(MeterWindowPlacement.width));
    group.PutInt(u"DL Meter height", static_cast<int32_t>(MeterWindowPlacement.height));
    group.PutInt(u"DL Meter x-offset", MeterWindowPlacement.xOffset);
    group.PutInt(u"DL Meter y-offset", MeterWindowPlacement.yOffset);
    group.PutInt(u"DL Meter anchor", MeterWindowPlacement.anchorCorner);
    group.PutText(u"DL Default Instrument", values.defaultInstrument);
    group.PutBool(u"Show DLSpeedWarning dialog", values.showSpeedWarning);
    group.PutBool(u"DL Boost speed", values.boostSpeed);
    group.PutInt(u"DL Input wave quality", values.inputWaveQuality);
    group.PutBool(u"DL Display Meter Window", values.displayMeterWindow);
    group.PutInt(u"DL Save Filter", values.saveFilter);
    group.PutText(u"DL Save Directory", values.saveDirectory);
    group.PutInt(u"DL Save Timing", values.saveTiming);
    group.PutBool(u"DL Same Instrument All Tracks", values.sameInstrumentAllTracks);
    // The reset is done once, at the load that found it asked for.
    group.PutBool(u"QD Reset Mixes", false);
    group.PutBool(u"Show QDSpecsWarning dialog", values.showSpecsWarning);
    group.PutBool(u"Show SpeedOrBackground Request", values.showSpeedOrBackgroundRequest);
    group.PutText(u"QD FepScript Save Directory", values.fepScriptSaveDirectory);
    group.PutInt(u"QD Fepper Single Instrument Choice", values.singleInstrumentChoice);
    group.PutInt(u"QD Fepper FepLink Separation Engine Choice", static_cast<int32_t>(values.feplinkSeparationChoice));
    group.PutInt(u"QD Fepper Separation Engine Choice", static_cast<int32_t>(values.separationChoice));
    group.PutBool(u"QD Fepper Multiple Instrument Bass Choice", values.separateBass);
    group.PutBool(u"QD Fepper Multiple Instrument Drums Choice", values.separateDrums);
    group.PutBool(u"QD Fepper Multiple Instrument Voice Choice", values.separateVoice);
    group.PutBool(u"QD Fepper Multiple Instrument Other Choice", values.separateOther);
    group.PutBool(u"QD Fepper Multiple Instrument Guitar Piano Choice", values.separateGuitarPiano);
    group.PutBool(u"QD Fepper Downmix to Mono", values.downmixToMono);
    group.PutBool(u"QD Fepper Reduce Threads", values.reduceThreads);
    group.PutBool(u"QD Fepper Use Cloud", values.useCloud);
    group.PutBool(u"QD Fepper Save Stems Only", values.saveStemsOnly);
    group.PutBool(u"QD Fepper Use GPU", values.useGpu);
    group.PutInt(u"QD Fepper Speed Quality Choice", values.speedQualityChoice);
    group.PutInt(u"QD Fepper ML Engine Version", values.mlEngineVersion);
    group.PutBool(u"QD Fepper Shown HQ Message", values.shownHQMessage);
    group.PutBool(u"Show DLLowCoresWarning dialog", values.showLowCoresWarning);
    group.PutText(kProToolsIdKey, ProToolsDesktopEntryId);
    group.PutText(kSvpProEditionKey, SvpProEditionId);
    group.PutText(kSvpBasicEditionKey, SvpBasicEditionId);
    group.PutText(kSvpMaleVoiceKey, SvpMaleVoiceName);
    group.PutText(kSvpFemaleVoiceKey, SvpFemaleVoiceName);
    OpenSettingsGroup(nullptr, kSettingCurrentUser);
}

void ApplyPreferenceChanges() {
    if (PreferenceChangeFlags.needsNewDocument != 0) ShowMessageByKey(0, "MGS_DLNeedNewForPrefs");
    if (PreferenceChangeFlags.needsRestart != 0) ShowMessageByKey(0, "MGS_DLNeedRestartForPrefs");
    SaveDLGeneralSettings();
}
