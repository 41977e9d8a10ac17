// A folder's own settings record "mbx.cfg" and the identity it carries: the settings find base
// folders and folders named by identity through it, whether or not the folder holds mail.
#pragma once

struct RECID;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// New record text loaded from the folder's "mbx.cfg"; empty when the file is missing.
HTEXT mbx_cfg_load(const void* folder);
RECID* mbx_folder_id(const void* folder, RECID* out);
int mbx_folder_has_id(const void* folder, const RECID* id);
// The first mail folder at or below the folder whose "mbx.cfg" carries the identifier, depth
// first through "*.mbx" folders (never through a link); null when none.
HTEXT mbx_find_folder_by_id(const void* folder, const RECID* id);
