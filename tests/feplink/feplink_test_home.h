// The plug-in tests' temporary home and fake Korvo: HOME and the XDG folders point into a fresh folder
// made once per process; a fake "korvo.desktop" can be installed whose program records each path it is
// started with, one a line, in a file of the home.
#pragma once

#include <string>
#include <vector>

const std::string& FeplinkTestHome();

// The shared folder the plug-in uses under the test home ("Quendal/Quendal Shared" in XDG_DATA_HOME).
std::string SharedFolderPath();

// Installs (or removes) the fake Korvo's desktop entry and program; each install starts a new, empty
// record, which no Korvo started before it writes into.
void InstallFakeKorvo();
void RemoveFakeKorvo();

// The paths the fake Korvo was started with so far, waiting up to timeoutMs for at least minimum of them.
std::vector<std::string> PathsOpenedInKorvo(size_t minimum, int timeoutMs = 5000);

// Empties the shared folder (keeps nothing of earlier tests).
void ClearSharedFolder();

// Reads a whole file as bytes ("" when missing).
std::string ReadFileBytes(const std::string& path);
