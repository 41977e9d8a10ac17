// Work folders: one private folder per folder of documents, inside the configuration
// folder C, where features keep their own files about a document (backup generations,
// search indexes, analysis caches).
//
// For the identifier's name N: C/N.acc is the lock file, held with an exclusive lock
// (taken without waiting) while a look-up runs, so look-ups exclude each other across
// threads and processes; C/N.lst lists the known document folders newest first, one line
// "folder TAB name CR LF"; C/N/name/ is a work folder and C/N/noname/ the one of documents
// without a file name. Nothing here removes a folder or a list line.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The identifier every caller passes.
constexpr uint32_t WORKDIR_ID = 33857443;

// New text: the work folder of the document's folder with a trailing "/", made when
// missing; null when another look-up holds the lock (a trace line says so) or when the
// folder cannot be had. The caller releases it.
HTEXT getworkfolder(HTEXT doc, uint32_t id, int ignored);
