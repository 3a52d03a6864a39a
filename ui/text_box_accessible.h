#pragma once

namespace quillet {

// Every one-line text box of the program is presented to assistive technology by an
// interface of ours (installed once, before the first text box exists). Qt 6.4's own gives
// a box's text attributes as empty runs, one at each offset; a screen reader joins the runs
// to find what to read and, with the last run ending where the last character starts, reads
// the value one character short ("UNTITLE" for "UNTITLED", nothing for "*").
void installTextBoxAccessibility();

} // namespace quillet
