// The idle-sleep inhibitor through logind (see power_assertion.h). Relies on libsystemd's sd-bus.
#include "platform/power_assertion.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

int32_t PowerAssertionCreate() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) return -1;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int32_t id = -1;
    const int result = sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                          "org.freedesktop.login1.Manager", "Inhibit", &error, &reply, "ssss", "idle",
                                          "Korvo", "Korvo Fepping", "block");
    int fd = -1;
    // The reply owns its descriptor; a duplicate keeps the inhibitor alive after the reply is freed.
    if (result >= 0 && sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0) id = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    sd_bus_unref(bus);
    return id;
}

bool PowerAssertionRelease(int32_t id) {
    if (id < 0) return false;
    return close(id) == 0;
}
