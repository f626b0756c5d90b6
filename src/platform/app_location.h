// Where the application's own files are: the folder of the running executable and the Resources
// folder that holds the string tables, fonts, images and data files the program ships with.
// Reads /proc/self/exe, the environment and the file system on every call; nothing is kept.
// Any thread.
#pragma once

#include <string>

// The folder that holds the running executable, as a UTF-8 path without a trailing "/"; empty when
// the system does not tell.
std::string ExecutableFolderUtf8();

// The Resources folder, as a UTF-8 path without a trailing "/". Looked up in this order:
//   1. $KORVO_RESOURCES, when set and not empty (taken as given, so tests and packagers can point
//      the program at another tree);
//   2. <executable folder>/../share/korvo/Resources (an installed program);
//   3. <executable folder>/resources/Resources (a tree copied beside the executable);
//   4. <source tree>/resources/Resources (a program run from its build folder).
// The first of 2-4 that is a folder wins; when none is, the source tree's folder is answered.
std::string ResourcesFolderUtf8();
