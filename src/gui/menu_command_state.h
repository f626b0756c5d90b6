// The state of each numbered menu command as the in-window menu model sees it, and the titles of the
// menu items that follow the document: the main menu asks for both when it validates its items.
// Main thread.
#pragma once

#include <cstdint>
#include <string>

// The state of the command: 1 checked, 2 unchecked, 3 disabled, any other value enabled without a
// check state. which is 1.
// Interim: the in-window menu model is not built; only the View options (checked while on) and the
// side panels (checked while open) answer, every other command 0.
int32_t MenuCommandState(uint32_t commandId, int32_t which);

// The titles of the items that follow the document.
// Interim: fixed titles until the in-window menu model names the last effect, layer and workstation.
std::u16string HelpMenuItemTitle(uint32_t helpId);
std::u16string RepeatMenuTitle();
std::u16string AssignLastInstrumentMenuTitle();
std::u16string GroupedAudioMenuTitle();
std::u16string UpdateSourceMenuTitle();
std::u16string GuideMenuTitle(uint32_t commandId);
std::u16string SplitMenuTitle();
