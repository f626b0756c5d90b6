// The shell's information box, installed as the message-box hook of ShowMessage and ShowMessageByKey
// (platform/message_box.h) by InstallShellHooks: an "OK" alert under the localised title
// "MGS_QDmessage", shown at once, or, while a drawing pass or an editor notification runs
// (MessageBoxesImmediate is 0, scripting/host/command_contexts.h), queued on the main-thread queue and
// shown when the queue next runs, so a modal box never runs inside those callbacks. Main thread.
#pragma once

#include <cstdint>

// Shows text (not null; ShowMessage checked the thread and the text): forgets a pending press or
// drag of the view, then shows the box at once or queues a copy of the text and the title.
void ShowShellInformationBox(int32_t value, const char16_t* text, intptr_t extra);
