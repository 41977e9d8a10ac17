// What the rest of the system uses of the settings store: the configuration folder, the
// document folder and the program flags.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Bits of cfg_program_flags.
enum : uint32_t {
    CFG_PF_USERCFG = 0x1,  // configuration in the per-user folder: missing files are seeded there
};
extern uint32_t cfg_program_flags;

// New text: the configuration folder with a trailing "/", "vorevovo.config" in the
// platform's per-user support folder. Made on first use; the path is built once.
HTEXT cfg_folder_current();
// New text: the document folder stored in the system settings, or null when none is stored.
HTEXT cfg_doc_folder_get();
// New text: cfg_doc_folder_get, else the Documents folder (made when missing).
HTEXT cfg_doc_folder();
// Forgets the built configuration folder path (exit; tests that move the folders).
void cfg_cleanup();

// The process-wide preferences, loaded from the system settings record. Until that record
// is kept, every switch is off and the colours are 0.
struct CFGPREFS {
    uint8_t msgtrace;        // write every dispatched message to the trace text
    uint8_t opennewwindow;   // files opened by the system open in a new window
    uint8_t opennewwindow2;  // the same, also answered for the state identifier 24777
    uint8_t qinctrlpn;       // Control+P and Control+N move in the completion popup
    uint8_t caretblinkoff;   // the caret does not blink
    uint32_t syscolor[4];    // GetSysColor of indexes 1, 2, 4 and 9
};
extern CFGPREFS cfg_prefs;
