// Installs one of the product's hooks for the length of a scope and puts back the hook it replaced, so a
// test can watch a call that has no visible effect yet (a panel refresh, a redraw request) without the
// product keeping counters for it. Works with every setter of the form `Hook SetXHook(Hook hook)`.
// Main thread, like the hooks themselves.
#pragma once

// Holds the previous hook while the test's own is installed.
template <typename Hook>
class ScopedHook {
public:
    ScopedHook(Hook (*install)(Hook), Hook hook) : install_(install), previous_(install(hook)) {}
    ~ScopedHook() { install_(previous_); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Hook (*install_)(Hook);
    Hook previous_;
};

// The hook or hook table a setter holds now, read back by swapping it out and in again: the start of a
// test's own table that replaces a few members and keeps the program's wiring for the rest.
template <typename Hook>
Hook InstalledHook(Hook (*install)(Hook)) {
    const Hook installed = install(Hook{});
    install(installed);
    return installed;
}
