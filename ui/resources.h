#pragma once

namespace quillet {

// Registers the embedded art (background, splash, icon). The art lives in a static library,
// whose resources are only registered when something asks for them: the program and every
// test that shows a window call this once before any window is made.
void initResources();

} // namespace quillet
