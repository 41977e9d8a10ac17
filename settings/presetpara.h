// Factory records of the paragraph-style kind: the empty standard record "標準" and the
// document style "ドキュメント" with its six heading levels.
#pragma once
#include "text/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The record ID of "ドキュメント" (text types name it as their paragraph style).
extern const RECID preset_para_document_id;

// Appends "標準" and "ドキュメント" to the list; 1 (0 without a list or memory).
int preset_para_styles(HTEXT set, HTEXT list);
