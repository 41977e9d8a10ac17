// Small services the view and its renderer share: byte counts and numbers as short texts,
// holidays of the calendar, the kana fold of the input method, the zoom of image views, the
// state of item lines and check values of property lines.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- Numbers as text ----
// Writes the byte count into buf (at least 32 bytes) as file lists show it: up to 1,024 "%d"
// and the unit b; up to 1 MiB the count / 1,024 and k; above, the MiB count m and the
// thousandths t = ((count / 1,024) mod 1,024) x 1,000 / 1,024: up to 0x9FFFFF "%d.%02d" (m,
// t / 10), above 0x63FFFFF "%d" (m), else "%d.%d" (m, t / 100), and m. With unitword the unit
// is " Bytes", " KB" or " MB" instead of the letter. A negative count counts as 0. Answers buf.
char* size_to_text(char* buf, int64_t count, int unitword);
char* str_format_size(char* buf, int64_t count, int unitword);
// A new text of the number written at p (n bytes) with a comma in front of every group of three
// digits of its integer part; a sign before it and a decimal part after it are kept.
HTEXT str_group_digits(const char* p, int64_t n);
HTEXT number_group_digits(const char* p, int64_t n);

// ---- Calendar ----
// A date packed as the diary packs it: year x 65,536 + month x 256 + weekday x 32 + day.
uint32_t cal_pack_date(int year, int month, int day);
// 1 when the date (packed as above; its weekday is worked out again from the date) is a
// Saturday, a Sunday or a holiday of the holiday settings, 0 otherwise and for a date that is
// no date. The holiday lines are "year: month/day,day,month/day,...", a bare number a further
// day of the last month.
int cal_is_holiday(uint32_t date);
// The same over a holiday list text of those lines (tests, and callers that hold the list).
int cal_is_holiday_in(HTEXT list, uint32_t date);

// ---- Characters ----
// The katakana code of a hiragana code (code + 0xA1, one more from 0x837F on); codes below
// 0x829F and above the hiragana are kept.
uint32_t chr_hira_to_kata(uint32_t code);

// ---- Image views ----
// 1 when the view's image zoom preset is set or its zoom is between 1 and 99 percent.
int view_has_image_zoom(HVIEW v);
// The percentage that fits a bitmap of w x h into the client area by the view's fit mode: 2 the
// width, 3 the height, 4 the smaller of both, else 100; 100 when a size is 0 or the view has no
// window.
int view_image_fit_percent(HVIEW v, int32_t w, int32_t h);
// Writes the image zoom into the record's field 32054405: the preset 1 50, 3 33, 4 25 (an
// existing value is kept), then scaled by the view's zoom when that is below 100.
void view_image_zoom_record(HVIEW v, HTEXT rec);
constexpr uint32_t IMAGE_ZOOM_FIELD = 32054405;

// ---- Item and property lines ----
// Writes the state computed from each item line's bound value into its state prefix (lines
// whose prefix holds no stored number).
void item_lines_refresh(HTEXT t);
// The check state of a property value: for the check kinds 5418695 and 195360862 its leading
// decimal number, for other kinds 1 when it begins with a non-space character, else 0; into
// *state. Answers the pointer after what was read.
const char* prop_check_state(const char* value, uint32_t kind, int* state);
