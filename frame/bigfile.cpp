#include "frame/bigfile.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "text/fileutil.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "frame/editframe.h"
#include "frame/filerec.h"
#include "frame/framelookup.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/msgbox.h"
#include "ui/propdlg.h"
#include "view/viewutil.h"

namespace {

constexpr uint64_t MB = 1048576, GB = uint64_t(1) << 30, FOUR_GB = uint64_t(1) << 32;
constexpr uint32_t kSample = 16000;
constexpr uint64_t kParagraphTestAbove = 256000;
constexpr int32_t kDefaultThreshold = 5;
constexpr uint32_t kViewOpenMode = 136704049;

// ".段落が長いファイル：レコードモードでのオープンを推奨します。\n"
const char kLongParagraphs[] =
    ".\x92i\x97\x8E\x82\xAA\x92\xB7\x82\xA2\x83t\x83@\x83""C\x83\x8B\x81""F\x83\x8C\x83R\x81[\x83h\x83\x82\x81[\x83h"
    "\x82\xC5\x82\xCC\x83I\x81[\x83v\x83\x93\x82\xF0\x90\x84\x8F\xA7\x82\xB5\x82\xDC\x82\xB7\x81""B\n";
// ".巨大ファイル：部分読み込みを推奨します。\n"
const char kHuge[] =
    ".\x8B\x90\x91\xE5\x83t\x83@\x83""C\x83\x8B\x81""F\x95\x94\x95\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xF0\x90\x84"
    "\x8F\xA7\x82\xB5\x82\xDC\x82\xB7\x81""B\n";
// ".オープンの前に、未保存のテキストの保存を推奨します。\n"
const char kSaveFirst[] =
    ".\x83I\x81[\x83v\x83\x93\x82\xCC\x91O\x82\xC9\x81""A\x96\xA2\x95\xDB\x91\xB6\x82\xCC\x83""e\x83L\x83X\x83g\x82\xCC"
    "\x95\xDB\x91\xB6\x82\xF0\x90\x84\x8F\xA7\x82\xB5\x82\xDC\x82\xB7\x81""B\n";
// "NAME\tファイル名\t\nSIZE\tサイズ\t\n"
const char kNameSize[] = "NAME\t\x83t\x83@\x83""C\x83\x8B\x96\xBC\t\nSIZE\t\x83T\x83""C\x83Y\t\n";
// "OFFSET\t部分読み込み開始位置(&O)\tint"
const char kOffset[] = "OFFSET\t\x95\x94\x95\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8AJ\x8En\x88\xCA\x92u(&O)\tint";
// "SPLIT\t部分読み込みサイズ(&S)\tchoice"
const char kSplit[] = "SPLIT\t\x95\x94\x95\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x83T\x83""C\x83Y(&S)\tchoice";
// "LF\t部分読み込みを改行で区切る(&L)\tcheck\thelp:#split-lf\n"
const char kLf[] =
    "LF\t\x95\x94\x95\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xF0\x89\xFC\x8Ds\x82\xC5\x8B\xE6\x90\xD8\x82\xE9(&L)\tcheck"
    "\thelp:#split-lf\n";
// The MODE and RECORD items: テキスト, バイナリ, レコード; レコードサイズ(&R) ... 文字
const char kModeRecord[] =
    "MODE\t\x83I\x81[\x83v\x83\x93\x83\x82\x81[\x83h(&V)\tchoice;str=0:\x83""e\x83L\x83X\x83g,1:\x83o\x83""C\x83i\x83\x8A,"
    "2:\x83\x8C\x83R\x81[\x83h\thelp:#split-mode\nRECORD\t\x83\x8C\x83R\x81[\x83h\x83T\x83""C\x83Y(&R)\tint;"
    "str=10,20,40,80;help=#split-record\t\x95\xB6\x8E\x9A\n";
// "ALL すべて読み込み(&A)"
const char kAllButton[] = "ALL \x82\xB7\x82\xD7\x82\xC4\x93\xC7\x82\xDD\x8D\x9E\x82\xDD(&A)";
// "ファイルの部分読み込み"
const char kTitle[] = "\x83t\x83@\x83""C\x83\x8B\x82\xCC\x95\x94\x95\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDD";
// "レコードサイズに2以上を指定してください"
const char kRecordTooSmall[] =
    "\x83\x8C\x83R\x81[\x83h\x83T\x83""C\x83Y\x82\xC9""2\x88\xC8\x8F\xE3\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4\x82\xAD"
    "\x82\xBE\x82\xB3\x82\xA2";
// "1GBを超えるファイルは、部分読み込みをご使用ください"
const char kTooBigForAll[] =
    "1GB\x82\xF0\x92\xB4\x82\xA6\x82\xE9\x83t\x83@\x83\x43\x83\x8B\x82\xCD\x81\x41\x95\x94\x95\xAA\x93\xC7\x82\xDD"
    "\x8D\x9E\x82\xDD\x82\xF0\x82\xB2\x8Eg\x97p\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
// "%cs\n存在しないファイルです。\n開きますか？"
const char kMissing[] =
    "%cs\n\x91\xB6\x8D\xDD\x82\xB5\x82\xC8\x82\xA2\x83t\x83@\x83""C\x83\x8B\x82\xC5\x82\xB7\x81""B\n\x8AJ\x82\xAB\x82\xDC"
    "\x82\xB7\x82\xA9\x81H";

std::string str_of(const void* x) {
    int64_t n = 0;
    const char* p = x ? text_fieldptr(x, &n) : nullptr;
    return p && n > 0 ? std::string(p, size_t(n)) : std::string();
}

bool passes_unchecked(const std::string& path) {
    const size_t slash = path.find_last_of('/'), dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string e = path.substr(dot);
    return !strcasecmp(e.c_str(), ".pdf") || !strcasecmp(e.c_str(), ".zip") || !strcasecmp(e.c_str(), ".epub");
}

void show_frame(EDITFRAME* f) {
    if (f && f->window && IsWindow(f->window)) ShowWindow(f->window, 5);
}

// The window of the last opening of the file, from its per-file record.
struct PREVIOUS {
    uint32_t window = 0, split = 0;  // window size in bytes, split size in MiB
    uint64_t start = 0;
    uint32_t mode = 0;               // open mode, 0 none
};

PREVIOUS previous_of(const std::string& path, EDITFRAME* f) {
    PREVIOUS p;
    auto list = reinterpret_cast<HTEXT>(filerec_state(path.c_str(), FRS_KEY | FRS_LOOKUP, f));
    if (!list) return p;
    if (const char* v = rec_gettext(list, BIG_SPLIT)) {
        unsigned size = 0, split = 0, lo = 0, hi = 0;
        if (std::sscanf(v, "%u,%u,%u,%u", &size, &split, &lo, &hi) == 4 && size) {
            p.window = size;
            p.split = split;
            p.start = (uint64_t(hi) << 32) | lo;
        }
    }
    p.mode = uint32_t(rec_getint(list, kViewOpenMode));
    text_free(list);
    return p;
}

}  // namespace

int bigfile_long_paragraphs(const char* path, uint64_t size) {
    if (!path || !(size >= FOUR_GB || size > kParagraphTestAbove)) return 0;
    HANDLE h = file_open(path, 1, 3, nullptr);
    if (h == INVALID_HANDLE_VALUE || !h) return 0;
    std::vector<char> buf(kSample);
    const uint32_t n = file_read(h, buf.data(), kSample);
    file_close(h);
    if (n != kSample) return 0;
    int lf = 0;
    for (uint32_t i = 0; i < n && lf < 10; i++) lf += buf[i] == '\n';
    return lf < 10 ? 1 : 0;
}

int32_t bigfile_threshold_mb() {
    const int32_t t = cfg_prefs.chkbig;
    return t == 0 ? kDefaultThreshold : t;
}

std::string bigfile_offset_choices(uint64_t size) {
    const uint64_t mb = size / MB;
    std::string s;
    uint64_t last = ~uint64_t(0);
    for (int j = 0; j <= 10; j++) {
        const uint64_t v = mb * uint64_t(j) / 10;
        if (v == last) continue;
        last = v;
        s += std::to_string(v) + ",";
    }
    if (!s.empty()) s.pop_back();
    return s;
}

std::string bigfile_split_choices(uint64_t size, uint32_t prev, uint32_t* def) {
    const uint64_t m = std::max<uint64_t>(size / MB, 1);
    std::vector<uint32_t> values;
    for (uint32_t v = 1; v <= 100 && v <= m; v = v < 5 ? v + 1 : v < 10 ? 10 : v + 10) values.push_back(v);
    uint32_t d = 0;
    for (uint32_t v : values)
        if (v <= 10) d = v;
    if (prev) {
        if (std::find(values.begin(), values.end(), prev) == values.end()) values.push_back(prev);
        d = prev;
    }
    std::string s;
    for (uint32_t v : values) s += std::to_string(v) + ":" + std::to_string(v) + ",";
    if (!s.empty()) s.pop_back();
    if (def) *def = d;
    return s;
}

std::string bigfile_size_text(uint64_t size) {
    if (size >= FOUR_GB) return std::to_string(size / GB) + " GB";
    char buf[32];
    size_to_text(buf, int64_t(size), 1);
    return buf;
}

int frame_check_big_file(EDITFRAME* frame, const void* path, LOADOPTS* opts) {
    const std::string p = str_of(path);
    if (p.empty() || !opts) return 1;
    if (passes_unchecked(p)) return 1;
    FINDDATA fd{};
    if (!file_stat(p.c_str(), &fd)) {
        if (!(cfg_prefs.chknew & 1) || !strncasecmp(p.c_str(), "rc://", 5)) return 1;
        show_frame(frame);
        return msgbox_yesno(kMissing, p.c_str()) == 6 ? 1 : 0;
    }
    opts->size_low = fd.nFileSizeLow;
    opts->size_high = fd.nFileSizeHigh;
    const uint64_t size = (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    const bool longpara = bigfile_long_paragraphs(p.c_str(), size);
    const int32_t threshold = bigfile_threshold_mb();
    if (!longpara && size < FOUR_GB && threshold >= 0 && size / MB < uint64_t(threshold)) return 1;

    const bool small = size < MB;
    HTEXT data = rec_new();
    HTEXT options = rec_new();
    if (!data || !options) {
        text_free(data);
        text_free(options);
        return 0;
    }
    rec_settext(data, BIG_NAME, p.c_str());
    rec_setint(data, BIG_OFFSET, 0);
    rec_setint(data, BIG_RECORD, 80);
    rec_setint(data, BIG_LF, 1);
    rec_settext(data, BIG_SIZE, bigfile_size_text(size).c_str());

    std::string items = longpara ? kLongParagraphs : kHuge;
    items += kSaveFirst;
    items += kNameSize;
    PREVIOUS prev;
    if (!small) {
        prev = previous_of(p, frame);
        uint32_t split = 0;
        if (prev.window) {
            rec_setint(data, BIG_OFFSET, int32_t(prev.start / MB));
            opts->cont_flags |= 1;
            opts->prev_start = prev.start;
            opts->prev_size = prev.window;
            // A window that reaches (almost) the end takes the rest of the file.
            if (prev.start + prev.window + 16384 >= size)
                opts->prev_size = uint32_t(size > prev.start ? size - prev.start : 0);
        }
        if (prev.mode) {
            rec_setint(data, BIG_MODE, prev.mode == 1 ? 1 : 2);
            if (prev.mode > 1) rec_setint(data, BIG_RECORD, int32_t(prev.mode));
        }
        const std::string splits = bigfile_split_choices(size, prev.window ? prev.split : 0, &split);
        rec_setint(data, BIG_SPLIT, int32_t(split));
        items += std::string(kOffset) + ";str=" + bigfile_offset_choices(size) + "\tMB\thelp:#split-offset\n";
        items += std::string(kSplit) + ";str=" + splits + "\tMB\thelp:#split-size\n";
        items += kLf;
    }
    items += kModeRecord;

    show_frame(frame);
    if (!small) rec_settext(options, PDO_BUTTON1, kAllButton);
    rec_setptr(options, PDO_HOOK, reinterpret_cast<const void*>(&bigfile_dialog_hook));
    rec_settext(options, PDO_HELP, "hed:partld");

    int result = 0;
    for (;;) {
        result = prop_dialog(data, kTitle, items.c_str(), options);
        if (!result) break;
        if (small) result = BIG_ALL;
        const int32_t mode = rec_getint(data, BIG_MODE), record = rec_getint(data, BIG_RECORD);
        if (mode == 2 && record < 2) {
            msgbox_ok("%s", kRecordTooSmall);
            continue;
        }
        if (result == BIG_ALL && size >= GB) {
            msgbox_ok("%s", kTooBigForAll);
            continue;
        }
        if (result != BIG_ALL) {
            const int32_t offset = rec_getint(data, BIG_OFFSET), split = rec_getint(data, BIG_SPLIT);
            // A window that starts at or past the end holds nothing: ask again.
            if (offset < 0 || uint64_t(offset) * MB >= size || split <= 0) continue;
            opts->partial_flags = rec_getint(data, BIG_LF) ? 1 : 0;
            opts->partial_size_mb = uint8_t(std::min(split, 255));
            opts->partial_start_mb = uint32_t(offset);
            if ((opts->cont_flags & 1) &&
                (uint32_t(split) != prev.split || uint64_t(offset) != opts->prev_start / MB))
                opts->cont_flags &= uint8_t(~1u);
        }
        opts->open_mode = mode == 0 ? 0 : mode == 1 ? 1 : uint16_t(std::min(record, 65535));
        break;
    }
    text_free(data);
    text_free(options);
    return result;
}
