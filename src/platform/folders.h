// The application's folders: the executable's folder, Resources, the shared folder
// "<data home>/Quendal/Quendal Shared" (state, undo store, waves, devices, the crash marker; the host
// plug-in exchanges files there), the user's document folder "<Documents>/Korvo" with its Feps,
// FepLists, FepScripts, Stems, Sound Palettes and Loops, and the system folders (XDG locations).
// The four folder globals are set once by InitFolderGlobals at start-up and only read afterwards, so
// every getter may run on any thread. Relies on platform/wide_format.h (fb_swprintf) and
// storage/status_file.h (FepsFolderSetting).
#pragma once

#include <cstddef>
#include <cstdint>

// Units of the folder globals and of every destination the folder getters fill.
constexpr size_t kFolderPathCapacity = 1024;

// The executable's folder (at most 255 units) followed by "/".
extern char16_t AppFolderPath[kFolderPathCapacity];
// AppFolderPath as 8-bit text in the system text encoding (UTF-8).
extern char AppFolderPath8[kFolderPathCapacity];
// The user's Application Support folder (XDG data home), "/", "Quendal".
extern char16_t BaseFolderPath[kFolderPathCapacity];
// A second copy of BaseFolderPath, used by GetSharedFilePath.
extern char16_t BaseFolderPath2[kFolderPathCapacity];

// Sets the four folder globals. Called by main before anything else uses a path (tests call it
// after pointing HOME and the XDG folders at their temporary home). Main thread.
void InitFolderGlobals();

// Every getter below fills dest, which holds kFolderPathCapacity units, and always terminates it.
// A name, where taken, may be null; a null name adds nothing (no trailing "/"), an empty name adds
// "/". Getters that go through GetUserDocumentsPath or format a name give at most 510 units.

// AppFolderPath followed directly by name.
void GetAppFolderPath(char16_t* dest, const char16_t* name);
// The Resources folder (platform/app_location.h), then "/" and name.
void GetResourcePath(char16_t* dest, const char16_t* name);
// BaseFolderPath, "/Quendal Shared", then "/" and name.
void GetSharedFolderPath(char16_t* dest, const char16_t* name);
// BaseFolderPath2, "/Quendal Shared/", name (null counts as empty). Used for the Fepper job list and to
// test whether a path lies in the shared folder.
void GetSharedFilePath(char16_t* dest, const char16_t* name);
// "_BackupFile_" in the shared folder.
void GetBackupFilePath(char16_t* dest);
// "Project.fep" in the shared folder.
void GetProjectFilePath(char16_t* dest);
// The user's Documents folder, "/Korvo", then "/" and subPath. Creates the Korvo folder (and a missing
// Documents folder above it) on every call when it does not exist; a failure is not reported.
void GetUserDocumentsPath(char16_t* dest, const char16_t* subPath);
// GetUserDocumentsPath with "FepLists", or "FepLists/<name>".
void GetFepListsPath(char16_t* dest, const char16_t* name);
// Units of FepsFolderSetting and StemsFolderSetting, the terminator included.
constexpr int kFepsFolderSettingCapacity = 1024;
constexpr int kStemsFolderSettingCapacity = 1024;

// The folders the user chose for Feps and for exported stems, or an empty string when none is chosen
// (the getters then use "Feps" and "Stems" in the user's Korvo documents folder). Written on the main
// thread by the options and the status-file reader (through the application's status services); read
// by the getters on any thread.
extern char16_t FepsFolderSetting[kFepsFolderSettingCapacity];
extern char16_t StemsFolderSetting[kStemsFolderSettingCapacity];

// FepsFolderSetting (then "/" and name) when the user chose a Feps folder; otherwise
// GetUserDocumentsPath with "Feps" or "Feps/<name>".
void GetFepsPath(char16_t* dest, const char16_t* name);
// The same for stems: StemsFolderSetting, or "Stems" in the user's Korvo documents folder.
void GetStemsPath(char16_t* dest, const char16_t* name);
// GetUserDocumentsPath with "Sound Palettes" or "Sound Palettes/<name>".
void GetSoundPalettesPath(char16_t* dest, const char16_t* name);
// GetUserDocumentsPath with "Loops" or "Loops/<name>".
void GetLoopsPath(char16_t* dest, const char16_t* name);
// GetUserDocumentsPath with "FepScripts" or "FepScripts/<name>".
void GetFepScriptsPath(char16_t* dest, const char16_t* name);
// GetSharedFolderPath with "Devices" or "Devices/<name>".
void GetDevicesPath(char16_t* dest, const char16_t* name);
// GetSharedFolderPath with "FepWaves" or "FepWaves/<name>".
void GetFepWavesPath(char16_t* dest, const char16_t* name);
// GetSharedFolderPath with "FepCloud" or "FepCloud/<name>".
void GetFepCloudPath(char16_t* dest, const char16_t* name);

// System folders. Each copies a UTF-8 path of the system as UTF-16, without a trailing "/".

// The executable's folder, at most capacity - 1 units, terminated (empty when the system does not
// tell). Nothing is written when capacity < 1.
void GetExecutableFolder(int32_t capacity, char16_t* dest);

// Folder kinds and domains of GetStandardFolder.
enum StandardFolderKind : int32_t {
    kApplicationSupportFolder = 1,
    kDocumentsFolder = 2,
    kDesktopFolder = 3,
};
enum StandardFolderDomain : int32_t {
    kUserFolderDomain = 1,
    kLocalFolderDomain = 2,
};

// The folder of a kind in a domain, with a leading "~" expanded to the home folder: user Application
// Support is $XDG_DATA_HOME (default ~/.local/share), user Documents $XDG_DOCUMENTS_DIR (~/Documents),
// user Desktop $XDG_DESKTOP_DIR (~/Desktop), local Application Support /usr/local/share. A relative
// XDG value is ignored in favour of the default. Returns 1, or 0 (dest unchanged) when there is no
// such folder, the home folder is unknown, or the path needs more than kFolderPathCapacity units.
int32_t GetStandardFolder(char16_t* dest, int32_t kind, int32_t domain);
// GetStandardFolder for Application Support, user domain.
int32_t GetAppSupportFolder(char16_t* dest);
// GetStandardFolder for Documents, user domain.
int32_t GetDocumentsFolder(char16_t* dest);
// GetStandardFolder for the Desktop, user domain.
int32_t GetDesktopFolder(char16_t* dest);
// GetStandardFolder for Application Support, local domain.
int32_t GetLocalAppSupportFolder(char16_t* dest);
// The user's fonts folder, <data home>/fonts. 1, or 0 with dest unchanged.
int32_t GetUserFontsFolder(char16_t* dest);
// The local libraries folder, /usr/local/lib. Returns 1.
int32_t GetLocalFrameworksFolder(char16_t* dest);
// The temporary folder: $TMPDIR, else /tmp. Returns 1.
int32_t GetTempFolderPath(char16_t* dest);
