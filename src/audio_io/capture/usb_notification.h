// USB notifications: a libudev monitor of USB and sound devices arriving and going, polled by a timer
// of the main loop; each arrival or removal calls the installed callback, and the callback the engine
// installs (DLUSBDeviceChanged) lists the recording devices again 1 s and 5 s later from the main
// queue. Problems are written to "DLUSBNotification.log" in the shared folder. Tests inject events.
// Main thread.
#pragma once

#include <cstdint>

// Called for each arrival (arrived true) or removal of a device.
using USBNotificationCallback = void (*)(bool arrived);

// The main-loop timer that polls the monitor and runs the due re-enumerations.
constexpr uint32_t kUSBNotificationTimerId = 7105;

// Creates the log file empty, opens the monitor (usb and sound subsystems) and starts the polling
// timer. The devices present now count as arrivals unless quiet. A monitor that cannot be made is
// logged; injected events still arrive then.
void InstallUSBNotification(USBNotificationCallback callback, bool quiet);

// Stops the timer and closes the monitor (at shut-down).
void RemoveUSBNotification();

// Reads the monitor's waiting events and the injected ones, calls the callback for each, then posts the
// re-enumerations that are due at nowTick (GetTickCount) to the main queue. The timer calls it.
void PollUSBNotification(uint32_t nowTick);

// Queues an event as if the monitor had reported it (tests).
void InjectUSBEvent(bool arrived);

// The engine's callback: looks at the MIDI sources again (from the main queue) and lists the recording
// devices again 1 s and 5 s after the event (from the main queue, through the polling timer).
void DLUSBDeviceChanged(bool arrived);

// Appends "ERROR: " and the message to "DLUSBNotification.log".
void LogUSBNotificationError(const char* message);
