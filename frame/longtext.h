// The long-text editor: a dialog over one long setting (a program list, the status-line items)
// that a view window runs when it is sent WM_ASYNCNOTIFY with LONGTEXT_EVENT and a work record.
// The record's field 26260 holds the value, field 328 the key of the setting it belongs to.
// The value is one line; the editor wraps it at its window's edge. UI thread only.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;

enum : uint32_t {
    LONGTEXT_EVENT = 1225210074,  // WM_ASYNCNOTIFY wParam; answer 2 confirmed, 1 cancelled
    LONGTEXT_FIELD = 26260,
    LONGTEXT_KEY = 328,
    LONGTEXT_ID_FIELD = 30200,
};

// Runs the editor on the work record: 1 after OK, with the edited value in field 26260; 0
// after cancel, the record untouched.
int longtext_dialog(HTEXT work);
// The dialog's title for the setting `key`.
std::string longtext_title(uint32_t key);
// The edited text as the one-line value it stores: each line break (CR, LF or CR LF) becomes
// one blank, every other byte stays.
std::string longtext_value(const std::string& edited);
