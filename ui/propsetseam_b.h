// What the settings dialog calls of the setting-item and style-maintenance modules of the
// settings list while they are being written: the list text and its pages, and the record
// operations. Each body in propsetseam_b.cpp is the least that is true today.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// ---- Setting items and categories ----
HTEXT prop_settings_text();
HTEXT prop_settings_target(HTEXT list);
void prop_settings_build_pages(HVIEW view, HTEXT style_set, HTEXT type_set, HTEXT env_set, HTEXT extra_set, int flags);
void prop_settings_build_list(HTEXT list, HTEXT work);

// ---- Style maintenance ----
void prop_settings_cmd(HVIEW list, uint32_t cmd);
void prop_settings_apply_record(HVIEW list, HTEXT record, HTEXT set);
HTEXT prop_settings_find_set(HVIEW list, uint32_t kind);
int64_t prop_settings_dispatch(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam);
HTEXT prop_settings_record_copy(HVIEW list, HTEXT set, HVIEW view, HTEXT base);
int prop_settings_save_set(HTEXT set, HTEXT work);
void prop_settings_embed_all(HVIEW view, HTEXT type_set, HTEXT type_rec, HTEXT view_set, HTEXT view_rec,
                             HTEXT print_set, HTEXT print_rec, HTEXT system);
void prop_clear_styles(HTEXT record, uint32_t cmd, HVIEW list);
