// Before a document loads into a frame: whether its file is big or made of very long
// paragraphs, and if so the user's answer on how to open it (whole, a partial window of a
// start and size, text, binary or records), written into the load options that the loader
// follows. The same check asks whether a missing file is to be created. UI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "frame/frameload.h"

struct EDITFRAME;

// Keys of the dialog's data record.
enum : uint32_t {
    BIG_NAME = 654953,
    BIG_SIZE = 899069,
    BIG_OFFSET = 917375096,  // start in MiB
    BIG_SPLIT = 32675096,    // size in MiB
    BIG_LF = 438,            // the window is cut at line ends
    BIG_MODE = 626117,       // 0 text, 1 binary, 2 records
    BIG_RECORD = 1096949308, // record size in characters
    BIG_ALL = 1740,          // the result of the button that loads the whole file
};

// Fills the file size into opts and, for a big file, asks how to open it. Nonzero to go on
// loading (1 or the dialog's button), 0 to cancel the opening.
int frame_check_big_file(EDITFRAME* frame, const void* path, LOADOPTS* opts);

// The steps, for the check and its tests.
// 1 when a file of that size has fewer than 10 line feeds in its first 16,000 bytes (only
// tested above 256,000 bytes or from 4 GiB).
int bigfile_long_paragraphs(const char* path, uint64_t size);
// The threshold in MiB from the preferences: -1 asks for every file.
int32_t bigfile_threshold_mb();
// The OFFSET item's choices: the tenths of the size in MiB, repeats dropped ("0,1,2,3").
std::string bigfile_offset_choices(uint64_t size);
// The SPLIT item's choices ("1:1,2:2,...") for the size, with a previous split size (0 none)
// added when missing; *def the default.
std::string bigfile_split_choices(uint64_t size, uint32_t prev, uint32_t* def);
// The SIZE item's text.
std::string bigfile_size_text(uint64_t size);
