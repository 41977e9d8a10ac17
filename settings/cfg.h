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
