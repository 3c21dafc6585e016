#pragma once
// How the extended controls present themselves to accessibility tools: a
// role by kind (button, check or radio button, static text, pane), the
// caption as name, a label's caption as value when the window named it,
// the hint (or the full caption of a cut one) as description, the checked
// state, and a press action for buttons.

namespace velmora {

// Installs the accessibility factory for the extended controls; the first
// control made calls it, later calls do nothing.
void installControlAccessibility();

}  // namespace velmora
