// What the application shell opens before the frames, the macro machine, the filer and the web
// layer exist. Each function has the name its own module gives it and does the least that is
// true today; when that module defines it, the function here goes. The openers record their
// calls ("name:argument,argument" lines) so that tests can see where a request arrived.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;

// ---- Frames (opening texts into frames) ----
// frame_open_kind and board_open.
#include "frame/board.h"
// frame_open_single and frame_open_text.
#include "frame/frameopen.h"
// help_open_link.
#include "frame/helplink.h"
// frame_open_message.
#include "frame/msgframe.h"
// filer_new_tool: a filer window of a kind for the path.
#include "mail/filer.h"

// ---- Tests ----
// The calls the openers above recorded since the last clear, one "name:args" line each.
const char* frame_seam_calls();
void frame_seam_clear();
// The window frame_open_kind, frame_open_single and board_open answer from now on (null:
// none, the default).
void frame_seam_answer(HWND w);
// Real openers (frame_open_kind) record their requests here too, and answer the test's
// window instead of opening when one is set (null: they open).
void frame_seam_note(const char* name, const void* path, uint32_t n);
HWND frame_seam_answered();
// With refusing on, real openers record their requests and open nothing (null), as the seams
// did: for tests of the launch layer that only look at the requests.
void frame_seam_refuse(int on);
int frame_seam_refusing();
