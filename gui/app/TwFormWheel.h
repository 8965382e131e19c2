// GTK turns a drop-down or a number field the mouse wheel passes over, so
// scrolling a form would change settings without the user noticing. Below
// the given window such controls leave the wheel alone unless they have the
// keyboard focus: the form they are in scrolls instead (where none
// scrolls, the turn is dropped).
#pragma once

class wxWindow;

void TwPassWheelToForm(wxWindow* root);
