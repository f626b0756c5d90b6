// USB notifications over a libudev monitor (see usb_notification.h). The monitor, the injected events
// and the due re-enumerations are main-thread state.
#include "audio_io/capture/usb_notification.h"

#include <libudev.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "audio_io/capture/device_lists.h"
#include "audio_io/midi/midi_input_start.h"
#include "platform/clocks.h"
#include "platform/folders.h"
#include "platform/main_queue.h"
#include "platform/system_string.h"
#include "platform/timers.h"

namespace {

// Turns device arrivals and removals into calls of one installed callback and schedules fresh
// device listings after them. Each timer tick drains the monitor, then the injected events, then
// posts the listings whose time has come. DLUSBDeviceChanged, when it is that callback, records
// two due times, which later ticks of the same poll pick up. Nothing here is locked, so calls must
// stay on the main thread.
constexpr uint32_t kPollPeriodMs = 100;
constexpr uint32_t kFirstListingMs = 1000;
constexpr uint32_t kSecondListingMs = 5000;

udev* context = nullptr;
udev_monitor* monitor = nullptr;
USBNotificationCallback installedCallback = nullptr;
std::deque<bool> injected;
std::vector<uint32_t> dueListings;  // GetTickCount values at which to list the devices again

std::string LogPath() {
    char16_t path[1024];
    GetSharedFolderPath(path, u"DLUSBNotification.log");
    return WideToUtf8(path);
}

void PollTimer(LoopTimer*, void*) { PollUSBNotification(GetTickCount()); }

// Arrivals of the devices present now, from an enumeration of the usb subsystem.
void ReportPresentDevices() {
    udev_enumerate* enumeration = udev_enumerate_new(context);
    if (enumeration == nullptr) return;
    udev_enumerate_add_match_subsystem(enumeration, "usb");
    udev_enumerate_scan_devices(enumeration);
    // The entries belong to the enumeration, so it is released only after the walk.
    for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumeration); entry != nullptr;
         entry = udev_list_entry_get_next(entry)) {
        if (installedCallback != nullptr) installedCallback(true);
    }
    udev_enumerate_unref(enumeration);
}

}  // namespace

void LogUSBNotificationError(const char* message) {
    FILE* file = std::fopen(LogPath().c_str(), "a");
    if (file == nullptr) return;
    // No line end is added; the message must bring its own.
    std::fprintf(file, "ERROR: %s", message);
    std::fclose(file);
}

void InstallUSBNotification(USBNotificationCallback callback, bool quiet) {
    FILE* log = std::fopen(LogPath().c_str(), "w");
    if (log != nullptr) std::fclose(log);
    // Set before the present devices are reported, since ReportPresentDevices calls it.
    installedCallback = callback;
    context = udev_new();
    if (context == nullptr) {
        LogUSBNotificationError("Can't create a USB matching dictionary\n");
    } else {
        monitor = udev_monitor_new_from_netlink(context, "udev");
        // The null test must come first, as the filters use the monitor. The null device type lets
        // usb interfaces through as well as whole devices, so one plug-in can cause several calls.
        if (monitor == nullptr || udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", nullptr) < 0 ||
            udev_monitor_filter_add_match_subsystem_devtype(monitor, "sound", nullptr) < 0 ||
            udev_monitor_enable_receiving(monitor) < 0) {
            LogUSBNotificationError("Can't create a USB matching dictionary\n");
            if (monitor != nullptr) udev_monitor_unref(monitor);
            monitor = nullptr;
        }
        // Runs after receiving is enabled: a device that arrives in between may be reported twice
        // but is not missed.
        if (!quiet) ReportPresentDevices();
    }
    // Started even without a monitor, because the same poll delivers injected events and due
    // listings.
    SetTimer(0, kUSBNotificationTimerId, kPollPeriodMs, PollTimer);
}

void RemoveUSBNotification() {
    KillTimer(0, kUSBNotificationTimerId);
    if (monitor != nullptr) udev_monitor_unref(monitor);
    monitor = nullptr;
    if (context != nullptr) udev_unref(context);
    context = nullptr;
    installedCallback = nullptr;
    injected.clear();
    dueListings.clear();
}

void InjectUSBEvent(bool arrived) { injected.push_back(arrived); }

void PollUSBNotification(uint32_t nowTick) {
    if (monitor != nullptr) {
        // The monitor's socket does not block: each call takes one waiting event or none.
        while (udev_device* device = udev_monitor_receive_device(monitor)) {
            const char* action = udev_device_get_action(device);
            // Other actions, such as "change", leave both flags false and are dropped. The text
            // belongs to the device, so it is compared before the unref.
            const bool arrived = action != nullptr && std::strcmp(action, "add") == 0;
            const bool removed = action != nullptr && std::strcmp(action, "remove") == 0;
            udev_device_unref(device);
            if ((arrived || removed) && installedCallback != nullptr) installedCallback(arrived);
        }
    }
    while (!injected.empty()) {
        const bool arrived = injected.front();
        // Removed before the call, so an event the callback injects is handled in this same loop.
        injected.pop_front();
        if (installedCallback != nullptr) installedCallback(arrived);
    }
    for (auto it = dueListings.begin(); it != dueListings.end();) {
        // The signed difference holds across the tick counter's wrap: due 0x100 at tick 0xFFFFFF00
        // gives -512, not yet; at tick 0x110 it gives 16, due.
        if (static_cast<int32_t>(nowTick - *it) >= 0) {
            PostToMainQueue([] { enumerateRecordingDevices(); });
            it = dueListings.erase(it);
        } else {
            ++it;
        }
    }
}

void DLUSBDeviceChanged(bool arrived) {
    (void)arrived;
    const uint32_t now = GetTickCount();
    // An event at tick 10000 is listed at 11000 and 15000; further events add their own pairs,
    // unmerged.
    dueListings.push_back(now + kFirstListingMs);
    dueListings.push_back(now + kSecondListingMs);
    // A sound device that came or went may have brought or taken MIDI sources with it.
    PostToMainQueue([] { DLPollMidiSources(); });
}
