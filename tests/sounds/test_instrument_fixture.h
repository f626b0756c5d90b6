// The test instrument's modules for the instrument host's tests: their paths, the instrument's exported
// observations (opened from the same module, so they read the loaded instance), the failure the failing
// module is to make, and the message texts the host shows. Every test starts and ends with no host
// object and no chosen failure.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/app_folder_tree.h"
#include "platform/message_text.h"
#include "platform/wide_format.h"
#include "platform/system_string.h"
#include "scripting/instruments/vst_instrument_host.h"
#include "support/shown_messages.h"

// The ".vst3" folder of a test instrument module ("TestSynth", "TestSynthNoView", "TestEffect",
// "TestSynthFailing").
inline std::string TestInstrumentPath(const char* name) {
    return std::string(KORVO_TEST_INSTRUMENTS_DIR) + "/" + name + ".vst3";
}

// The text of a message key formatted with one number, as ShowMessageByKey shows it.
inline std::u16string KeyMessage(const char* key, int code) {
    char16_t format[512];
    LoadString(0, key, format, 512);
    char16_t text[512];
    fb_swprintf(text, 512, format, code);
    return text;
}
inline std::u16string KeyMessage(const char* key) {
    char16_t text[512];
    LoadString(0, key, text, 512);
    return text;
}

class TestInstrumentFixture : public testing::Test {
protected:
    void SetUp() override {
        CreateAppFolders(0);
        QDVSTReset();
        unsetenv("KORVO_TEST_INSTRUMENT_FAILS");
        ClearShownMessages();
    }
    void TearDown() override {
        QDVSTReset();
        unsetenv("KORVO_TEST_INSTRUMENT_FAILS");
        for (void* handle : handles_) dlclose(handle);
    }

    // Loads the named module with DLInitVstInstrument; the module's observations become readable.
    bool Init(const char* name) {
        Observe(name);
        return DLInitVstInstrument(Utf8ToWide(TestInstrumentPath(name)).c_str());
    }
    // Opens the module for its observations (it stays loaded until the test ends).
    void Observe(const char* name) {
        const std::string binary = TestInstrumentPath(name) + "/Contents/x86_64-linux/" + name + ".so";
        module_ = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << "the test instrument module " << name << " was not built";
        handles_.push_back(module_);
    }
    template <typename F>
    F Export(const char* symbol) {
        return reinterpret_cast<F>(dlsym(module_, symbol));
    }
    double ProcessorLevel() { return Export<double (*)()>("TestInstrumentProcessorLevel")(); }
    uintptr_t AttachedParent() { return Export<uintptr_t (*)()>("TestInstrumentAttachedParent")(); }
    int LiveObjects() { return Export<int (*)()>("TestInstrumentLiveObjects")(); }
    void UserEdit(double value, bool finish) {
        Export<void (*)(double, int)>("TestInstrumentUserEdit")(value, finish ? 1 : 0);
    }
    void UserEndEdit() { Export<void (*)()>("TestInstrumentUserEndEdit")(); }
    int RequestSize(int width, int height) { return Export<int (*)(int, int)>("TestInstrumentRequestSize")(width, height); }
    int ViewWidth() { return Export<int (*)()>("TestInstrumentViewWidth")(); }
    std::vector<int> NotesPlayed() {
        std::vector<int> pitches(512);
        const int count = Export<int (*)(int*, int)>("TestInstrumentNotesPlayed")(pitches.data(), 512);
        pitches.resize(static_cast<size_t>(std::min(count, 512)));
        return pitches;
    }
    // The failing module fails this call ("call" or "call#n").
    static void FailCall(const char* call) { setenv("KORVO_TEST_INSTRUMENT_FAILS", call, 1); }

private:
    void* module_ = nullptr;
    std::vector<void*> handles_;
};
