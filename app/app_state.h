#pragma once

namespace quillet {

// Set when the extension dialog's RENAME is pressed and cleared when a run stops on a
// failure; after the run it decides whether the lists are read again. It belongs to the
// application, not to one window.
extern bool RenameDone;

} // namespace quillet
