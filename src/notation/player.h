// The score side's playback base classes: Player, an abstract player, and MidiPlayer, a player that
// holds the object it plays through and the item it is playing. Nothing plays through them yet; they
// keep the shape that score playback builds on. No shared state; any thread.
#pragma once

// An abstract player: only its destructor is declared, pure.
class Player {
public:
    virtual ~Player() = 0;

protected:
    Player() = default;
    Player(const Player&) = default;
    Player& operator=(const Player&) = default;
};

// A player through a target it does not own.
class MidiPlayer : public Player {
public:
    // Stores the target (not owned, may be null); no item is playing.
    explicit MidiPlayer(void* target) : target_(target) {}
    ~MidiPlayer() override = default;

    // True while no item is playing.
    virtual bool IsIdle() const { return currentItem_ == nullptr; }

    void* Target() const { return target_; }

private:
    void* target_ = nullptr;       // what the player plays through; not owned
    void* currentItem_ = nullptr;  // the item playing; null when idle
};
