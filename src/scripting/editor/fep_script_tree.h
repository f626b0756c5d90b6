// The FepScript editor's tree of scripts and files as the editor window uses it: the error mark of a
// script, opening a script's main file, selecting a file in the tree, and the flag raised while a tree
// command runs. Main thread only.
#pragma once

#include <cstdint>

struct QDFepScript;

// Set while a rename, copy or add-file command of the tree runs; the editor window then leaves the
// scripts' Tk windows hidden when it stops being the key window.
extern bool FepScriptTreeCommandActive;

// Sets or clears the script's error mark and refreshes its row.
// Interim: the tree lists no scripts yet, so there is no row to mark.
void MarkFepScriptError(QDFepScript* script, bool on);

// Opens the script's main file in the editor and selects it in the tree.
// Interim: the file opens; the tree lists no scripts yet, so nothing is selected.
void OpenFepScriptMainFile(QDFepScript* script);
