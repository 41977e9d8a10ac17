// What the settings store calls in the mail store, which is not built yet. Each function
// has the name the settings Parts give it and does the least that is true of a mail
// folder; the mail store replaces them (its folder-identifier lookups).
#pragma once
#include <cstdint>

#include "base/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// 1 when the folder's "mbx.cfg" carries the folder identifier in its "Message-Id:".
int mbx_folder_hasid(const void* folder, const RECID* id);
// New text: the folder at or below base that carries the identifier, searched depth
// first through "*.mbx" subfolders only; null when none does.
HTEXT mbx_find_folder(const void* base, const RECID* id);
