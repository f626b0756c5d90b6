// The world a Korvo fuzz target runs in: a temporary home made once per process (HOME, the XDG
// folders and TMPDIR inside it, removed when the process ends), the folder paths made from it, the
// shell's hooks with every message, question and import prompt answered quietly (messages are
// dropped, questions answered No, the import prompt's first button taken), and the global locks.
// Also the files a target hands its input to a reader through. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Sets the process up on its first call; later calls do nothing. Every Korvo target calls it first.
void FuzzProcessSetUp();

// The temporary home's path (made by FuzzProcessSetUp).
const std::string& FuzzHomeFolder();

// Installs stand-ins for the status file's owners, which korvo installs at its second start-up phase:
// no values of their own, an empty running-scripts block (its names read and dropped), an empty palette
// block that refuses to be read, and no metronome layers. Call after FuzzProcessSetUp.
void InstallStandInStatusOwners();

// Writes size bytes of data as the whole file at path (UTF-8), replacing it, making its folder when
// missing. Returns path.
const std::string& WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size);

// Writes the bytes as the file name inside the home's "inputs" folder and returns its 16-bit path.
std::u16string WriteFuzzInput(const char* name, const uint8_t* data, size_t size);
