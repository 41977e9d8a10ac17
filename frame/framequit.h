// Saving every modified text of a frame, and asking the editor windows whether one still holds
// a modified text (what the quit and save-all commands and the close chain go by). UI thread
// only.
#pragma once

struct EDITFRAME;

// Saves the modified text of the current tab's main view (a frame without tabs), or of every
// tab's main view of the split panes 30020 to 30025 (a document frame): 1 when none is left
// modified, else 0. A null frame has nothing to save: 1.
int frame_save_modified(EDITFRAME* frame);
// 1 when a top-level editor window reports a modified text, else 0.
int app_any_modified();
