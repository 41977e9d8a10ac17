#include "ui/listdlg.h"

#include <algorithm>
#include <deque>

#include "host/modal.h"
#include "text/text.h"
#include "text/textline.h"

namespace {

struct ANSWER {
    int64_t result;
    int64_t line;
    std::function<void()> action;
};
std::deque<ANSWER> g_answers;
std::vector<LISTDLGSEEN> g_seen;
std::vector<uint32_t> g_open;  // identifiers of the open dialogs, innermost last

}  // namespace

int listdlg_open(const LISTDLG* d) {
    if (!d) return 0;
    LISTDLGSEEN s{*d, std::string()};
    s.dlg.list = nullptr;
    if (d->list) s.shown.assign(text_cstr(d->list), size_t(text_len(d->list)));
    g_seen.push_back(std::move(s));
    g_open.push_back(d->ident);
    return 1;
}

int64_t listdlg_run(const LISTDLG* d) {
    if (!d || g_answers.empty()) return MODAL_CANCEL;
    ANSWER a = std::move(g_answers.front());
    g_answers.pop_front();
    if (a.action) a.action();
    if (a.line > 0 && d->list) text_gotoline(d->list, a.line);
    return a.result;
}

void listdlg_close(const LISTDLG* d) {
    if (!d) return;
    auto it = std::find(g_open.rbegin(), g_open.rend(), d->ident);
    if (it != g_open.rend()) g_open.erase(std::next(it).base());
}

int listdlg_find(uint32_t ident) {
    return std::find(g_open.begin(), g_open.end(), ident) != g_open.end() ? 1 : 0;
}

void listdlg_queue(int64_t result, int64_t line, std::function<void()> action) {
    g_answers.push_back({result, line, std::move(action)});
}

int listdlg_pending() { return int(g_answers.size()); }

const std::vector<LISTDLGSEEN>& listdlg_seen() { return g_seen; }

void listdlg_clear() {
    g_answers.clear();
    g_seen.clear();
}
