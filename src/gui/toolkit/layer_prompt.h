// The prompt that asks for a layer before an action that needs one: a line in the transient status
// text naming the Layers panel and the action. Relies on platform/timed_status.h,
// document/tracks/track_table.h and gui/toolkit/panel_names.h. Main thread.
#pragma once

// The action named in the layer prompt of a refused edit bracket.
constexpr const char16_t* kApplyingEditsAction = u"applying edits";

// With no current track nothing; otherwise puts "Select a layer from the Layers panel before <action>"
// when the current track has layers, or "Add a layer using the Layers panel before <action>" when it
// has none, into the transient status line (DLShowTimedStatus).
void DLPromptSelectLayer(const char16_t* action);
