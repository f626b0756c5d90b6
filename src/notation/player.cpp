// The abstract player's destructor (see player.h): pure, yet defined, as every derived destructor
// calls it.
#include "notation/player.h"

Player::~Player() = default;
