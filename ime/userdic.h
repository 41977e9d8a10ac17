// The user dictionary "qk~dic.ime" in the configuration folder: loaded once a text's chain is
// first resolved, refreshed with the other dictionaries, and kept by the dictionary set.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct IMEDIC;

// A new path text of the user dictionary file; null without a configuration folder.
HTEXT ime_userdic_path();
// Reloads the user dictionary when its file changed, or loads it when the file has appeared.
void ime_userdic_reload();

// For the dictionary set, which holds ime_mutex: the loaded user dictionary or null.
IMEDIC* ime_userdic();
// Loads it when it is not loaded and the file exists (ime_mutex held).
void ime_userdic_load_missing();
// ime_userdic_reload with the lookup lock and ime_mutex already held (ImeDicWrite).
void ime_userdic_refresh_locked();
// Tests: frees it and forgets it.
void ime_userdic_clear();
