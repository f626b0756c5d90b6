// Whether the keyboard focus is in one of the running FepScripts' own Tk windows. The main window
// losing the focus to such a window is not the application going to the background: the script
// windows stay up. Asks the X server itself, since Tk may not have heard of the focus change yet when
// the main window hears that it lost it. Main thread.
#pragma once

// True when the X input focus is on a running script's announced toplevel, inside it, or on the
// window manager's frame around it; false without such windows or without an X display.
bool ScriptWindowHoldsInputFocus();
