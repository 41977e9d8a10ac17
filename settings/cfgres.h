// Built-in resources: the read-only files of the "qk://" tree by identifier, and the
// patches that adapt three shared ones (the settings definitions and two menus) to this
// platform while they load.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Resources with patches.
enum : uint32_t {
    CFGRES_DEFS = 207254059,   // "cfgqk10.txt", the settings definitions
    CFGRES_MENU = 613533,      // "ze10.mnu", the main menu
    CFGRES_MENU2 = 22087207,   // "ze10s.mnu", the second menu
    CFGRES_STDSECTION = 10515909,  // the section of the standard menu that the main menu takes
};

// The file name of a resource identifier; null for one that has no resource.
const char* cfg_resource_name(uint32_t id);
// Loads the resource into the text (marked raw: no text type is compiled for it), applies
// its patches, rewinds it and clears its modified mark; 1 on success. 0 for an identifier
// without resource (the text untouched) or a file that cannot be read.
int cfg_load_resource(HTEXT t, uint32_t id);
// Always 0: image resources are not loaded into texts on this platform.
int cfg_load_image_resource(HTEXT t, uint32_t id);

// The patch steps of each patched resource, applied to a loaded text. The main menu takes
// the section of the standard menu as an argument (null: that step does nothing).
void cfg_patch_defs(HTEXT t);
void cfg_patch_menu(HTEXT t, HTEXT stdsection);
void cfg_patch_menu2(HTEXT t);

// A UTF-8 string in the internal code (the patches and item lines are written in UTF-8).
std::string cfg_u8(const char* utf8);
