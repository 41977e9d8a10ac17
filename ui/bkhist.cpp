#include "ui/bkhist.h"

#include "text/bk.h"
#include "text/text.h"
#include "text/undo.h"
#include "ui/listdlg.h"

namespace {
// 世代履歴
const char TITLE_HISTORY[] = "\x90\xA2\x91\xE3\x97\x9A\x97\xF0";
}  // namespace

int bk_history(HTEXT t, HVIEW v, int flag) {
    BKHIST h;
    if (!bk_history_begin(&h, t, v, flag)) return 0;
    LISTDLG d;
    d.title = TITLE_HISTORY;
    d.list = h.list;
    // 開く / キャンセル / 世代の末尾へ / 自動保存へ / アンドゥ / リドゥ / コピー / 編集テキストを更新, each with
    // its help text but キャンセル and コピー
    d.buttons =
        "OK(b)\t\x8AJ\x82\xAD\t\x83" "e\x83L\x83X\x83g\x82\xF0\x90V\x8BK\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x82\xC5\x8AJ\x82\xAD\n"
        "--\nCANCEL\t\x83L\x83\x83\x83\x93\x83Z\x83\x8B\n--\n"
        "LAST\t\x90\xA2\x91\xE3\x82\xCC\x96\x96\x94\xF6\x82\xD6(&E)\t\x83o\x83" "b\x83N\x83" "A\x83" "b\x83v\x83t\x83\x40\x83"
        "C\x83\x8B\x82\xCC\x96\x96\x94\xF6\x82\xCC\x90\xA2\x91\xE3\x82\xD6\x83W\x83\x83\x83\x93\x83v\n"
        "ASAVE\t\x8E\xA9\x93\xAE\x95\xDB\x91\xB6\x82\xD6(&A)\t\x8E\xA9\x93\xAE\x95\xDB\x91\xB6\x82\xCC\x83o\x83" "b\x83N\x83"
        "A\x83" "b\x83v\x82\xD6\x83W\x83\x83\x83\x93\x83v\n--\n"
        "PREV\t\x83" "A\x83\x93\x83h\x83" "D(&P)\t1\x82\xC2\x91O\x82\xCC\x95\xD2\x8FW\x8C\x8B\x89\xCA\x82\xC9\x96\xDF\x82\xB7\n"
        "NEXT\t\x83\x8A\x83h\x83" "D(&N)\t1\x82\xC2\x8C\xE3\x82\xCC\x95\xD2\x8FW\x8C\x8B\x89\xCA\x82\xC9\x90i\x82\xDF\x82\xE9\n--\n"
        "COPY\t\x83R\x83s\x81[(&C)";
    if (v)
        d.buttons += "\n--\nSAVE\t\x95\xD2\x8FW\x83" "e\x83L\x83X\x83g\x82\xF0\x8DX\x90V(&S)\t\x95\xD2\x8FW\x8C\x8B\x89\xCA\x82\xCC\x93\xE0\x97"
                     "e\x82\xC9\x82\xC8\x82\xE9\x82\xDC\x82\xC5\x95\xD2\x8FW\x83" "e\x83L\x83X\x83g\x82\xF0\x83" "A\x83\x93\x83h\x83"
                     "D\x82\xB5\x82\xC4\x95\xC2\x82\xB6\x82\xE9";
    // バックアップファイル／世代一覧(&L) or 世代一覧(&L) over the list, テキスト(&T) over the preview
    d.label = flag == 1 ? "\x90\xA2\x91\xE3\x88\xEA\x97\x97(&L)"
                   : "\x83o\x83" "b\x83N\x83" "A\x83" "b\x83v\x83t\x83\x40\x83" "C\x83\x8B\x81\x5E\x90\xA2\x91\xE3\x88\xEA\x97\x97(&L)";
    d.previewlabel = "\x83" "e\x83L\x83X\x83g(&T)";
    d.ownrow = true;
    d.viewstyle = 0x1640000;
    d.viewid = 30200;
    d.preview = h.preview;
    d.onmove = [&h](int64_t line) { bk_history_show(&h, line); };
    int effect = 0;
    bk_history_show(&h, 1);
    if (listdlg_open(&d)) {
        while (true) {
            int64_t r = listdlg_run(&d);
            if (bk_history_command(&h, r)) {
                effect = r != BKH_CANCEL && r != BKH_CLOSED;
                break;
            }
        }
        listdlg_close(&d);
    }
    bk_history_end(&h);
    return effect;
}

int bk_history_file(HTEXT t) {
    if (!t) return 0;
    bool had = t->undo != nullptr;
    if (!had && !undo_new(t)) return 0;
    int r = bk_history(t, nullptr, 1);
    if (!had) undo_free(t);
    return r;
}
