// Escape in the editor window closes the dialog in front, as its close button does: a
// modal dialog while it is open; the documentation, the camera panel or a resource
// viewer while it has the focus. Each frame the input layer learns whether a dialog has
// the keyboard, so that Escape then closes it and does not end the program.
#pragma once

// At the start of the editor's frame: no dialog has the keyboard yet.
void beginEscapeFrame();
// At its end: tells the input layer whether a dialog has the keyboard.
void endEscapeFrame();

// For a dialog built this frame: when it is in front, it has the keyboard, and Escape
// pressed clears *open.
void closeOnEscape(bool *open, bool inFront);
// The same for the window being built (between its Begin and End): in front while it
// or one of its child regions has the focus.
void closeFocusedWindowOnEscape(bool *open);
