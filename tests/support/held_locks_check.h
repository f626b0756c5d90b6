// A check after every test that the main thread lets go of the program's global locks: a test (or the
// code it drives) that returns with one still held fails itself, instead of a later test in the same
// process hanging or failing on a lock it cannot take. Installed by the test main.
#pragma once

// Adds the check to GoogleTest's listeners, after InitGoogleTest.
void InstallHeldLocksCheck();
