// The frame window: the one procedure of the frame class "Vu64ZO10", its per-instance
// classes and torn-off panes. It owns the frame's FRAMEINFO, runs the frame's hooks before
// anything else, counts the open frames, paints the separators and the inset border, keeps
// the zoom and full-screen states, turns splitter drags into the panel share, takes data and
// command lines from other windows, and decides at destruction whether the application
// quits. What belongs to one kind of frame comes from hooks on it. UI thread only.
#pragma once
#include <cstdint>

#include "base/inert.h"

struct FRAMEINFO;

// The count of open frame windows.
extern int frame_count;
void frame_count_add(int n);
// Application-wide switches of the UI thread: 0x20 the last activation was a click, 0x200
// popup menus stay open on deactivation, 0x20000 message 4913, 0x80000 a window is being
// moved or sized.
extern uint32_t app_state;
// The share of the output pane that frames without one of their own use (the last drag);
// -1 until a drag or the settings give one.
extern int32_t frame_panel_default;

// The record of WM_COPYDATA.
struct COPYDATA {
    uint32_t id;
    uint32_t size;  // bytes at data
    const void* data;
};

// The backdrop child of a top-level frame (id -1): it fills the client area with the
// class background and paints the frame's separators and inset border.
int64_t win_frame_back_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);
int64_t win_frame_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);
// The procedure of every frame class and of torn-off panes; passes everything on.
int64_t win_frame_proc_entry(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);
// A top-level window of the frame class (style 0x24020000) in its default size and place.
HWND win_frame_create(const void* cls);
// Kind 0: the first frame; another kind: a frame of the kind's own class. Tests may hand out
// windows of their own through win_setframeforkind.
HWND win_frame_for_kind(uint32_t kind);
typedef HWND (*WINFRAMEPROC)(uint32_t kind);
WINFRAMEPROC win_setframeforkind(WINFRAMEPROC proc);
void frame_save_restore_rect(HWND w, FRAMEINFO* rec);
// 0 while a frame window exists; with none, 1: the application may quit (no download is
// ever running yet).
int win_no_frames_left();
