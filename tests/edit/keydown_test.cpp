// Key-down handling: the spin field of a byte value, a bare arrow that collapses a Shift selection,
// arrows turned a quarter in vertical writing, and keys fired through the view's key map with a
// pending prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/id.h"
#include "edit/ruler.h"
#include "edit/viewstr.h"
#include "edit/caretmove.h"
#include "text/recfield.h"
#include "edit/keydown.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/viewinfo.h"
#include "edit/vcmdexec.h"
#include "edit/viewop.h"
#include "frame/keytab.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "platform/platform.h"
#include "tests/edit/mousefixture.h"
#include "text/undo.h"
#include "view/keymap.h"
#include "view/viewkind.h"

using namespace edittest;

namespace {

constexpr uint32_t kByteField = 30200;

class KeyTest : public MouseTest {
protected:
    AppDelegate delegate;
    void SetUp() override {
        MouseTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
    }
    void TearDown() override {
        mac_set_key_state(0, 0);
        MouseTest::TearDown();
        pf::App::shared().setDelegate(nullptr);
    }
    // A document view whose key commands run in it, with the given key table.
    HVIEW doc(const std::string& bytes, const char* keys = "") {
        HVIEW v = edit_view(bytes);
        v->ctrlid = 0;
        v->hostflags |= VHF_OWNCMDS;
        view_keymap_build(v);
        text_empty(v->keys->table, 0);
        text_addtext(v->keys->table, keys);
        text_rewind(v->keys->table);
        return v;
    }
    // Key-down as the window procedure gets it, then the posted commands run.
    int key(HVIEW v, int vk, uint32_t mods = 0) {
        mac_set_key_state(mods, 0);
        int r = int(SendMessage(v->hwnd, WM_KEYDOWN, uint64_t(vk), 0));
        mac_set_key_state(0, 0);
        h().pump();
        return r;
    }
    // The character message of a Control key.
    void control_char(HVIEW v, int code) {
        mac_set_key_state(pf::kControl, 0);
        SendMessage(v->hwnd, WM_CHAR, uint64_t(code), 0);
        mac_set_key_state(0, 0);
        h().pump();
    }
    std::vector<int64_t> ran() const {
        std::vector<int64_t> out;
        for (const Event& e : events)
            if (e.id == VIEWOP_RUN_COMMAND) out.push_back(e.value);
        return out;
    }
};

}  // namespace

TEST_F(KeyTest, SpinFieldStepsAByte) {
    struct Case {
        int32_t from;
        int vk;
        bool shift;
        int32_t to;
    } cases[] = {
        {16, KD_UP, true, 8},     {13, KD_UP, true, 8},    {250, KD_DOWN, true, 255}, {255, KD_DOWN, true, 0},
        {8, KD_DOWN, true, 16},   {0, KD_UP, true, 255},   {0, KD_UP, false, 255},    {255, KD_DOWN, false, 0},
        {5, KD_UP, false, 4},     {5, KD_DOWN, false, 6},  {7, KD_UP, true, 0},
    };
    HVIEW v = doc("");
    v->kind = int32_t(VIEWKIND_FIELD);
    v->ctrlid = int32_t(CTLID_BYTE);
    v->updownnotify = 1;
    v->ctlfield = kByteField;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.vk == KD_UP ? " up" : " down") << (c.shift ? " shift" : ""));
        ASSERT_TRUE(rec_sethdrint(v->text, kByteField, c.from));
        ASSERT_EQ(rec_gethdrint(v->text, kByteField), c.from);
        EXPECT_EQ(key(v, c.vk, c.shift ? uint32_t(pf::kShift) : 0u), 1);
        EXPECT_EQ(rec_gethdrint(v->text, kByteField), c.to);
    }
}

TEST_F(KeyTest, BareArrowCollapsesAShiftSelection) {
    struct Case {
        const char* name;
        bool vertical;
        int vk;
        uint32_t mods;
        int64_t caret;  // -1: the selection stays
    } cases[] = {
        {"Left to the start", false, KD_LEFT, 0, 1},
        {"Up to the start", false, KD_UP, 0, 1},
        {"Right to the end", false, KD_RIGHT, 0, 3},
        {"vertical Left to the end", true, KD_LEFT, 0, 3},
        {"vertical Right to the start", true, KD_RIGHT, 0, 1},
        {"Shift held: not collapsed", false, KD_LEFT, pf::kShift, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = doc("abcdef");
        go(v, 1);
        vcmd_exec(v, VCMD_RIGHTS);
        vcmd_exec(v, VCMD_RIGHTS);
        v->vertical = c.vertical;
        int r = key(v, c.vk, c.mods);
        EXPECT_EQ(r, 0);
        if (c.caret < 0) {
            EXPECT_NE(v->selmode, 0u);
        } else {
            EXPECT_EQ(v->selmode, 0u);
            EXPECT_EQ(caret_offset(v), c.caret);  // and not one further
        }
        v->vertical = 0;
    }
}

TEST_F(KeyTest, KeepSelectionBitLeavesTheSelection) {
    HVIEW v = doc("abcdef", "{Left}\tLEFT\n");
    go(v, 1);
    vcmd_exec(v, VCMD_RIGHTS);
    v->vi.w[VIW_MISC] |= VIM_KEEPSEL;
    EXPECT_EQ(key(v, KD_LEFT), 1);  // through the key map: LEFT ends the selection and moves
    EXPECT_EQ(v->selmode, 0u);
    EXPECT_EQ(caret_offset(v), 1);
}

TEST_F(KeyTest, VerticalWritingTurnsTheArrows) {
    const char* keys = "{Left}\tLEFT\n{Right}\tRIGHT\n{Up}\tUP\n{Down}\tDOWN\n";
    struct Case {
        int vk;
        uint32_t cmd;
    } cases[] = {
        {KD_DOWN, VCMD_RIGHT}, {KD_LEFT, VCMD_DOWN}, {KD_UP, VCMD_LEFT}, {KD_RIGHT, VCMD_UP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        HVIEW v = doc("ab\ncd\n", keys);
        v->vertical = 1;
        events.clear();
        EXPECT_EQ(key(v, c.vk), 1);
        EXPECT_EQ(ran(), std::vector<int64_t>{int64_t(c.cmd)});
        v->vertical = 0;
    }
    // Field-mode bits keep the arrows as they are.
    HVIEW f = doc("ab\n", keys);
    f->vertical = 1;
    f->fieldmode = 1;
    events.clear();
    key(f, KD_DOWN);
    EXPECT_EQ(ran(), std::vector<int64_t>{int64_t(VCMD_DOWN)});
}

TEST_F(KeyTest, KeyMapFiresAndReportsTheState) {
    HVIEW v = doc("abc", "{Right}\tRIGHT\n^KB\tLEFT\n");
    go(v, 1);
    events.clear();
    EXPECT_EQ(key(v, KD_RIGHT), 1);
    EXPECT_EQ(caret_offset(v), 2);  // the command ran in the view
    bool state = false;
    for (const Event& e : events) state |= e.id == VEV_STATE_CHANGED;
    EXPECT_TRUE(state);
    // A key without a binding is left to the window.
    EXPECT_EQ(key(v, 'Q'), 0);

    // Control+K begins a longer binding (the key-down is not bound, its control character makes
    // the prefix); then the key-down of B fires it.
    events.clear();
    EXPECT_EQ(key(v, 'K', pf::kControl), 0);
    control_char(v, 11);
    EXPECT_STREQ(v->keys->prefix, "^K");
    EXPECT_TRUE(ran().empty());
    EXPECT_EQ(key(v, 'B'), 1);
    EXPECT_EQ(ran(), std::vector<int64_t>{int64_t(VCMD_LEFT)});
    EXPECT_EQ(caret_offset(v), 1);
    // An unbound second key still ends the prefix.
    key(v, 'K', pf::kControl);
    control_char(v, 11);
    EXPECT_EQ(key(v, 'C'), 1);
    EXPECT_STREQ(v->keys->prefix, "");
    EXPECT_EQ(caret_offset(v), 1);
}

TEST_F(KeyTest, EscapeWithNothingToEndGoesToTheKeyMap) {
    HVIEW v = doc("abc", "{Esc}\tRIGHT\n");
    go(v, 0);
    EXPECT_EQ(key(v, KD_ESCAPE), 1);
    EXPECT_EQ(caret_offset(v), 1);
}

TEST_F(KeyTest, MenuViewRunsItsKeysAtOnce) {
    HVIEW v = doc("abc", "{Right}\tRIGHT\n");
    v->kind = int32_t(VIEWKIND_MENU);
    v->listbits |= 0x10;
    go(v, 0);
    events.clear();
    EXPECT_EQ(SendMessage(v->hwnd, WM_KEYDOWN, KD_RIGHT, 0), 1);
    // Sent at once, not posted through the run-command operation.
    EXPECT_TRUE(ran().empty());
    bool done = false;
    for (const Event& e : events) done |= e.id == VEV_COMMAND_DONE && e.value == int64_t(VCMD_RIGHT);
    EXPECT_TRUE(done);
}

// ---- Editing cases as data (tests/edit/cases/*.case) ----
//
// A case file: "#" comments; "keys:" the keys typed, as the headless backend names them, and
// "click:", "drag:" and "dblclick:" the mouse, in the order of the file; "opt:"
// and "info:" settings (name=value, id=value); "board:" the pasteboard's string beforehand;
// "eol:" the line break joining the lines ("lf", the default, or "crlf"); "undo:" that many
// undo steps bring the text back to what it was; "> " lines the text before, "= " lines the
// text after, "uN> " lines the text after undo step N (from 1). "|" marks the caret, "[" and
// "]" a selection (before: started by a mode id; after: the selection's start and end);
// "\r", "\n" and "\\" in a line are CR, LF and a backslash. Texts compare byte for byte.

namespace {

struct Marked {
    std::string bytes;  // internal code
    int64_t caret = -1, selstart = -1, selend = -1;
};

Marked unmark(const std::string& utf8) {
    Marked m;
    std::string piece;
    auto flush = [&] {
        if (!piece.empty()) m.bytes += sjis(piece.c_str());
        piece.clear();
    };
    for (size_t i = 0; i < utf8.size(); i++) {
        char c = utf8[i];
        if (c == '\\' && i + 1 < utf8.size()) {
            char e = utf8[++i];
            piece += e == 'r' ? '\r' : e == 'n' ? '\n' : e;
            continue;
        }
        if (c != '|' && c != '[' && c != ']') {
            piece += c;
            continue;
        }
        flush();
        int64_t at = int64_t(m.bytes.size());
        if (c == '|') m.caret = at;
        else if (c == '[') m.selstart = at;
        else m.selend = at;
    }
    flush();
    return m;
}

// What the user does, in order: keys, or the mouse at places (display line from 1, characters
// from its start) with the modifiers held at the press.
struct Step {
    std::string kind;  // "keys", "click", "drag", "dblclick"
    std::string keys;
    int line = 0, col = 0, line2 = 0, col2 = 0;
    uint32_t mods = 0;
};

struct EditCase {
    std::string name, board, before, after;
    std::vector<Step> steps;
    std::string error;  // a malformed line
    std::string binds;  // further key lines "KEY\tCOMMAND\n" beside the editor's own key file
    std::vector<std::optional<std::string>> undone;  // the text after each undo step, where given
    std::vector<std::pair<std::string, int64_t>> opts;
    std::vector<std::pair<uint32_t, int64_t>> info;
    int undo = -1;
};

EditCase read_case(const std::filesystem::path& p) {
    EditCase c;
    c.name = p.stem().string();
    std::ifstream in(p);
    std::string line, eol = "\n";
    bool firstb = true, firsta = true;
    auto pairs = [](const std::string& s, auto add) {
        std::istringstream is(s);
        std::string kv;
        while (is >> kv) {
            size_t eq = kv.find('=');
            if (eq != std::string::npos) add(kv.substr(0, eq), std::stoll(kv.substr(eq + 1)));
        }
    };
    while (std::getline(in, line)) {
        if (line.rfind("keys: ", 0) == 0) c.steps.push_back({"keys", line.substr(6)});
        else if (line.rfind("click: ", 0) == 0 || line.rfind("drag: ", 0) == 0 || line.rfind("dblclick: ", 0) == 0) {
            Step st;
            st.kind = line.substr(0, line.find(':'));
            std::istringstream is(line.substr(st.kind.size() + 1));
            bool ok = st.kind == "drag" ? bool(is >> st.line >> st.col >> st.line2 >> st.col2) : bool(is >> st.line >> st.col);
            for (std::string m; is >> m;) {
                if (m == "shift") st.mods |= pf::kShift;
                else if (m == "alt") st.mods |= pf::kOption;
                else ok = false;
            }
            if (!ok) c.error += "malformed: " + line + "\n";
            c.steps.push_back(st);
        }
        else if (line.rfind("board: ", 0) == 0) c.board = line.substr(7);
        else if (line.rfind("bind: ", 0) == 0) {
            std::string b = line.substr(6);
            size_t sp = b.find(' ');
            if (sp != std::string::npos) c.binds += b.substr(0, sp) + "\t" + b.substr(sp + 1) + "\n";
        }
        else if (line.rfind("undo: ", 0) == 0) c.undo = std::stoi(line.substr(6));
        else if (line.rfind("eol: ", 0) == 0) eol = line.substr(5) == "crlf" ? "\r\n" : "\n";
        else if (line.rfind("opt: ", 0) == 0)
            pairs(line.substr(5), [&](const std::string& k, int64_t v) { c.opts.emplace_back(k, v); });
        else if (line.rfind("info: ", 0) == 0)
            pairs(line.substr(6),
                  [&](const std::string& k, int64_t v) { c.info.emplace_back(uint32_t(std::stoul(k)), v); });
        else if (line.rfind(">", 0) == 0) {
            c.before += (firstb ? "" : eol) + (line.size() > 2 ? line.substr(2) : "");
            firstb = false;
        } else if (line.rfind("=", 0) == 0) {
            c.after += (firsta ? "" : eol) + (line.size() > 2 ? line.substr(2) : "");
            firsta = false;
        } else if (line.size() > 2 && line[0] == 'u' && isdigit(static_cast<unsigned char>(line[1]))) {
            size_t gt = line.find('>');
            size_t n = gt == std::string::npos ? 0 : size_t(std::stoi(line.substr(1, gt - 1)));
            if (n == 0) continue;
            if (c.undone.size() < n) c.undone.resize(n);
            std::optional<std::string>& u = c.undone[n - 1];
            u = (u ? *u + eol : "") + (line.size() > gt + 2 ? line.substr(gt + 2) : "");
        }
    }
    return c;
}

// The key file the editor starts with: the cases press the keys a user presses.
std::string editor_keys() {
    std::ifstream in(std::filesystem::path(VV_TEST_DATA).parent_path().parent_path() / "resources" / "win.key",
                     std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    for (char ch : s)
        if (ch != '\r') out += ch;
    return out;
}

}  // namespace

TEST_F(KeyTest, EditingCases) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(VV_TEST_DATA).parent_path() / "edit" / "cases";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".case") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    const std::string keyfile = editor_keys();
    ASSERT_NE(keyfile.find("COPY"), std::string::npos);
    h().activate(*frame->nswindow);
    for (const fs::path& f : files) {
        EditCase c = read_case(f);
        SCOPED_TRACE(c.name);
        Marked before = unmark(c.before), after = unmark(c.after);
        HVIEW v = doc(before.bytes, (keyfile + c.binds).c_str());
        ASSERT_TRUE(undo_new(v->text));
        typed_opts = {};
        vcmd_exec_opts = {};
        for (const auto& [k, val] : c.opts) {
            if (k == "oversel") typed_opts.oversel = uint8_t(val);
            else if (k == "overwrite") v->overwrite = uint32_t(val);
            else if (k == "hexbytes") v->hexbytes = uint32_t(val);
            else if (k == "copyline") vcmd_exec_opts.copyline = uint8_t(val);
            else if (k == "dispword") v->dispword = uint16_t(val);
            else if (k == "numbering") v->numbering = uint8_t(val);
            else if (k == "autoindent") v->text->autoindent = uint32_t(val) & 7;
            else if (k == "freeset") v->freecaretset = uint32_t(val) & 3;
            else if (k == "spacewidth") v->spacewidth = int32_t(val);
            else if (k == "vertopt") mac_set_window_option(v->hwnd, 1033580, val);
            else if (k == "wrap") grid_layout(v, int32_t(val));  // rows wrapped at val px, 8 a character
            else if (k == "desiredx" || k == "selmode") continue;  // once the caret is placed
            else ADD_FAILURE() << "unknown option " << k;
        }
        for (const auto& [id, val] : c.info) EXPECT_EQ(view_set_info(v, id, val), 1) << id;
        if (!c.board.empty()) pf::headless()->setPasteboard({{pf::Pasteboard::kString, c.board}});
        if (before.selstart >= 0) {
            text_setcur(v->text, before.selstart);
            caret_sync(v);
            uint32_t mode = SELMODE_CHAR;
            for (const auto& [k, val] : c.opts)
                if (k == "selmode") mode = uint32_t(val);
            sel_begin(v, mode);
        }
        text_setcur(v->text, std::max<int64_t>(0, before.caret));
        caret_sync(v);
        for (const auto& [k, val] : c.opts)
            if (k == "desiredx") v->vc.desiredx = int32_t(val);  // a free caret beyond the line end
        SetFocus(v->hwnd);
        h().pump();
        EXPECT_EQ(c.error, "");
        for (const Step& st : c.steps) {
            if (st.kind == "keys") {
                std::istringstream ks(st.keys);
                for (std::string k; ks >> k;) {
                    EXPECT_TRUE(h().key(k)) << k;
                    h().pump();
                }
            } else if (st.kind == "click") {
                click(v, place(v, st.line, st.col), st.mods);
            } else if (st.kind == "dblclick") {
                dblclick(v, place(v, st.line, st.col));
            } else {
                drag(v, place(v, st.line, st.col), place(v, st.line2, st.col2), st.mods);
            }
        }
        EXPECT_EQ(text_of(v->text), after.bytes);
        if (after.caret >= 0) {
            EXPECT_EQ(caret_offset(v), after.caret);
        }
        if (after.selstart >= 0) {
            ASSERT_NE(v->selmode, 0u);
            EXPECT_EQ(sel_start(v), after.selstart);
            EXPECT_EQ(sel_end(v), after.selend);
        } else {
            EXPECT_TRUE(v->selmode == 0 || sel_start(v) == sel_end(v));
        }
        if (c.undo >= 0) {
            for (int i = 0; i < c.undo; i++) {
                if (!undo_can(v->text, 0)) {
                    ADD_FAILURE() << "only " << i << " undo steps, not " << c.undo;
                    break;
                }
                EXPECT_EQ(undo_steptext(v->text, nullptr, 0), 1) << "step " << i + 1;
                if (size_t(i) >= c.undone.size() || !c.undone[size_t(i)]) continue;
                Marked want = unmark(*c.undone[size_t(i)]);
                EXPECT_EQ(text_of(v->text), want.bytes) << "after undo step " << i + 1;
                if (want.caret >= 0) {
                    EXPECT_EQ(caret_offset(v), want.caret) << "after undo step " << i + 1;
                }
            }
            EXPECT_EQ(text_of(v->text), before.bytes);
            EXPECT_EQ(undo_can(v->text, 0), 0) << "more undo steps than " << c.undo;
        }
        typed_opts = {};
        vcmd_exec_opts = {};
        pf::headless()->setPasteboard({});
    }
}

TEST_F(KeyTest, PropertyListAltDownNotTakenGoesOnToTheKeyMap) {
    HVIEW v = doc("a\tb\n", "^{Down}\tRIGHT\n{Down}\tDOWN\n");  // Option writes "^" for Down
    v->kind = int32_t(VIEWKIND_PROPLIST);
    events.clear();
    // The item editor does not take it: the later built-in keys are skipped and the key map fires.
    mac_set_key_state(pf::kOption, 0);
    EXPECT_EQ(vcmd_keydown(v, WM_SYSKEYDOWN, KD_DOWN), 1);
    mac_set_key_state(0, 0);
    EXPECT_EQ(ran(), std::vector<int64_t>{int64_t(VCMD_RIGHT)});
    v->kind = 0;
}

// The field-choice popup: records what it was offered and answers a set line.
struct ColumnPopup {
    static inline int answer = 0;
    static inline std::optional<std::string> offered;
    static int choose(HVIEW, HTEXT l) {
        offered = std::string(text_cstr(l), size_t(text_len(l)));
        return answer;
    }
};

// Alt+Down in a column list: a choice column offers the "|" alternatives of its field on the
// caret's line and puts the chosen one first; a drop-down column posts its drop-down with the
// column's id, or its number; a layout without either leaves the key to the key map.
TEST_F(KeyTest, AltDownOpensTheColumnChoices) {
    struct Case {
        const char* columns;
        int chosen;            // the popup's answer
        const char* list;      // what the popup offered, null when it did not open
        const char* after;     // the text afterwards
        int64_t dropdown;      // the value of the posted drop-down, -1 none
    } const cases[] = {
        {"w=4,w=6 k=vtsel,w=-1", 3, "x\ny\nz\n", "aa\tz|x|y\tcc\n", -1},
        {"w=4,w=6 k=vtsel,w=-1", 0, "x\ny\nz\n", "aa\tx|y|z\tcc\n", -1},  // cancelled
        {"w=4 k=vtsel,w=6,w=-1", 1, nullptr, "aa\tx|y|z\tcc\n", -1},        // one alternative only
        {"w=4,w=6 drpdwn id=CITY,w=-1", 1, nullptr, "aa\tx|y|z\tcc\n", int64_t(id_pack("CITY"))},
        {"w=4,w=6,w=-1 drpdwn", 1, nullptr, "aa\tx|y|z\tcc\n", 3},
        {"w=4,w=6,w=-1", 1, nullptr, "aa\tx|y|z\tcc\n", -1},
    };
    vcmd_field_choice_set_popup(ColumnPopup::choose);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        HVIEW v = doc("aa\tx|y|z\tcc\n", "^{Down}\tRIGHT\n");
        ASSERT_GT(vcmd_set_columns(v, c.columns), 0);
        ColumnPopup::answer = c.chosen;
        ColumnPopup::offered.reset();
        events.clear();
        mac_set_key_state(pf::kOption, 0);
        vcmd_keydown(v, WM_SYSKEYDOWN, KD_DOWN);
        mac_set_key_state(0, 0);
        h().pump();
        EXPECT_EQ(ColumnPopup::offered.value_or("<none>"), c.list ? c.list : "<none>");
        EXPECT_EQ(text_of(v->text), c.after);
        std::vector<int64_t> drops;
        for (const Event& e : events)
            if (e.id == VIEWOP_DROPDOWN) drops.push_back(e.value);
        EXPECT_EQ(drops, c.dropdown < 0 ? std::vector<int64_t>{} : std::vector<int64_t>{c.dropdown});
        vcmd_set_columns(v, nullptr);
    }
    vcmd_field_choice_set_popup(nullptr);
}

namespace {

constexpr uint32_t kCloseCmd = 5618849;  // "CLOSE"

// Destroys the view's window when the key map hands it the close command, as a frame does.
int64_t close_on_command(HWND w, uint32_t msg, uint64_t wp, int64_t lp, void*) {
    if (msg != WM_VIEWOP || wp != KEY_VIEWOP_RUNCMD || uint32_t(lp) != kCloseCmd) return 0;
    DestroyWindow(w);
    return 1;
}

}  // namespace

// A key binding whose command closes the view ends the key there, by key-down and by character
// alike; a binding that fires on the character reports the state as key-down does.
TEST_F(KeyTest, AKeyWhoseCommandClosesTheViewTouchesItNoMore) {
    const char* keys = "{F12}\tCLOSE\n^W\tCLOSE\n^B\tRIGHT\n";
    for (bool bychar : {false, true}) {
        SCOPED_TRACE(bychar ? "WM_CHAR" : "WM_KEYDOWN");
        HVIEW v = doc("abc", keys);
        HWND w = v->hwnd;
        windows.erase(std::remove(windows.begin(), windows.end(), w), windows.end());
        ASSERT_EQ(win_hook_add(w, close_on_command, nullptr), 1);
        if (bychar) {
            mac_set_key_state(pf::kControl, 0);
            EXPECT_EQ(SendMessage(w, WM_CHAR, 23, 0), 1);
        } else {
            EXPECT_EQ(SendMessage(w, WM_KEYDOWN, 171, 0), 1);
        }
        mac_set_key_state(0, 0);
        h().pump();
        EXPECT_FALSE(IsWindow(w));
    }
    // The state goes out with the key, before the posted command runs.
    HVIEW v = doc("abc", keys);
    go(v, 0);
    events.clear();
    mac_set_key_state(pf::kControl, 0);
    EXPECT_EQ(SendMessage(v->hwnd, WM_CHAR, 2, 0), 1);
    mac_set_key_state(0, 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), Event{VEV_STATE_CHANGED, 0}), 1);
    h().pump();
    EXPECT_EQ(caret_offset(v), 1);
}
