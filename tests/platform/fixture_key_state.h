// A key-state source for tests: the keys held, the left button and the front-process answer are set by
// the test, and the fixture installs itself for its lifetime (platform/key_state.h), so key tests run
// the product's own key code over a known keyboard.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>

#include "platform/key_state.h"

class FixtureKeyState : public KeyStateSource {
public:
    FixtureKeyState() { SetKeyStateSource(this); }
    ~FixtureKeyState() override { SetKeyStateSource(nullptr); }
    FixtureKeyState(const FixtureKeyState&) = delete;
    FixtureKeyState& operator=(const FixtureKeyState&) = delete;

    // Holds exactly these virtual key codes.
    void Hold(std::initializer_list<int32_t> keys) { held = std::set<int32_t>(keys); }

    bool IsLiveKeyHeld(int32_t keyCode) const override { return held.count(keyCode) != 0; }
    void GetKeyMap(uint8_t map[16]) const override {
        for (int32_t i = 0; i < 16; ++i) {
            map[i] = 0;
        }
        for (int32_t key : held) {
            if (key >= 0 && key < 128) {
                map[key / 8] = static_cast<uint8_t>(map[key / 8] | (1u << (key % 8)));
            }
        }
    }
    bool IsLeftButtonHeld() const override { return isLeftButtonHeld; }
    bool QueryFrontProcess(bool* isFront) const override {
        if (frontQueryFails) {
            return false;
        }
        *isFront = isFrontProcess;
        return true;
    }

    std::set<int32_t> held;
    bool isLeftButtonHeld = false;
    bool isFrontProcess = true;
    bool frontQueryFails = false;
};
