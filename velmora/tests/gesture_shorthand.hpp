#pragma once
// Short names for the modifier bits and halves in tables of gestures.

#include "model/gestures.hpp"

namespace velmora::testing_gestures {

inline constexpr ModifierState L = Modifier::Left;
inline constexpr ModifierState R = Modifier::Right;
inline constexpr ModifierState M = Modifier::Middle;
inline constexpr ModifierState A = Modifier::Alt;
inline constexpr ModifierState C = Modifier::Ctrl;
inline constexpr ModifierState S = Modifier::Shift;
inline constexpr ModifierState D = Modifier::Double;
inline constexpr CellHalf kDown = CellHalf::Decrease;
inline constexpr CellHalf kUp = CellHalf::Increase;

}  // namespace velmora::testing_gestures
