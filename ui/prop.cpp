#include "ui/prop.h"

#include <cstring>
#include <deque>

#include "base/recfield.h"
#include "text/text.h"
#include "text/textstr.h"

namespace {

struct ANSWER {
    int ok;
    uint32_t field;
    std::string value;
};
std::deque<ANSWER> g_answers;
std::vector<std::string> g_titles;

// Answers may hold passwords: they are overwritten before their memory goes back.
void wipe(std::string& s) {
    explicit_bzero(s.data(), s.size());
    s.clear();
}

}  // namespace

int prop_dialog(HTEXT rec, const void* title, const void*, HTEXT) {
    int64_t n = 0;
    const char* p = title ? text_line(title, &n) : nullptr;
    g_titles.emplace_back(p ? p : "", p ? size_t(n) : 0);
    if (g_answers.empty()) return 0;
    ANSWER a = std::move(g_answers.front());
    g_answers.pop_front();
    int r = 0;
    if (a.ok) r = !a.field || (rec && rec_settext(rec, a.field, a.value.c_str())) ? 1 : 0;
    wipe(a.value);
    return r;
}

void prop_dialog_queue(int ok, uint32_t field, const char* value) {
    g_answers.push_back({ok, field, value ? value : ""});
}

int prop_dialog_pending() { return int(g_answers.size()); }

const std::vector<std::string>& prop_dialog_titles() { return g_titles; }

void prop_dialog_clear() {
    for (ANSWER& a : g_answers) wipe(a.value);
    g_answers.clear();
    g_titles.clear();
}
