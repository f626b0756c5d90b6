// The splash window: a borderless Toplevel showing the application's image ("Logo.png"), in front of
// every other window (the level of the main menu) and centred on the screen. Relies on the Tk root's
// interpreter (scripting/host/tk_interpreter.h); nothing happens without one. Main thread only.
#pragma once

// Shows the splash window (again, when it is up) in front and centred.
void ShowSplashWindow();
// Takes the splash window away; nothing when it is not up.
void CloseSplashWindow();
