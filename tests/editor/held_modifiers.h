// A key-state source for the editor tests that holds the modifiers a test asks for (Command, Shift,
// Option) for the length of one scope, and no other key.
#pragma once

#include "platform/key_state.h"

class HeldModifiers : public KeyStateSource {
public:
    HeldModifiers(bool command, bool shift, bool option) : command_(command), shift_(shift), option_(option) {
        SetKeyStateSource(this);
    }
    ~HeldModifiers() override { SetKeyStateSource(nullptr); }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;
    bool IsLiveKeyHeld(int32_t keyCode) const override {
        return (keyCode == 55 && command_) || (keyCode == 56 && shift_) || (keyCode == 58 && option_);
    }
    void GetKeyMap(uint8_t map[16]) const override {
        for (int i = 0; i < 16; ++i) map[i] = 0;
    }
    bool IsLeftButtonHeld() const override { return false; }
    bool QueryFrontProcess(bool* isFront) const override {
        *isFront = true;
        return true;
    }

private:
    bool command_;
    bool shift_;
    bool option_;
};
