// Desktop entries: finding "<id>.desktop" in the XDG applications folders and turning its Exec line
// into an argument vector for one file. The Exec line is split as the desktop-entry format says
// (double-quoted arguments with \" \` \$ \\ escapes); field codes are replaced or dropped, never
// passed to a shell. Reads the environment and the files on every call; any thread.
#pragma once

#include <string>
#include <vector>

// The path of "<id>.desktop" in the first XDG applications folder that has it:
// $XDG_DATA_HOME/applications (default ~/.local/share/applications), then <dir>/applications for each
// entry of $XDG_DATA_DIRS (default /usr/local/share:/usr/share). Empty when none has it, or when id is
// empty, holds "/" or starts with ".".
std::string FindDesktopEntry(const std::string& id);

// The Exec value of the entry's [Desktop Entry] group, with the format's string escapes (\s \n \t \r
// \\) resolved. Empty when the file cannot be read or has no Exec line.
std::string ReadDesktopEntryExec(const std::string& entryPath);

// The argument vector for starting exec with one file: each %f, %F, %u and %U becomes the file, %%
// becomes "%", other field codes are dropped (an argument left empty by that is dropped too); when no
// file code is present the file is appended as the last argument. Empty when exec is malformed (an
// unclosed quote) or names no program.
std::vector<std::string> DesktopExecArguments(const std::string& exec, const std::string& file);
