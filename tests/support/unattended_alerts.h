// The alert answer every test program installs before its tests run (support/test_main.cpp), so no
// test waits for a user: once an earlier test in the same process has made the Tk root, an alert with
// no answer provider would be a real modal box that nothing presses. An alert is answered as it is
// without Tk: its text goes to the error stream and the cautious button answers. A test that answers
// alerts itself installs its own provider and puts the previous one back (support/scoped_hook.h);
// the tests of the real Tk boxes remove the provider for their length.
#pragma once

#include <cstdint>

// Answers an alert unattended: writes text to the error stream and gives the cautious answer of type.
int32_t AnswerAlertUnattended(const char16_t* text, const char16_t* title, int32_t type);

// Installs AnswerAlertUnattended as the alert answer provider. Called once by the test main().
void InstallUnattendedAlertAnswer();
