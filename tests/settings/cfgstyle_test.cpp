// The styles of a view: which record of each kind a view uses, what choosing writes,
// embedded styles through their stored form, copying styles to a document's state, and the
// broadcast of a changed record to the views that use it.
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"
#include "host/winmsg.h"
#include "settings/stylefixture.h"
#include "text/textadd.h"
#include "text/textline.h"

namespace fs = std::filesystem;
using namespace styletest;

namespace {

// The field names of a record's body, in order.
std::vector<std::string> body_names(HTEXT rec) {
    std::string s = bytes(rec);
    size_t at = s.find("\r\n\r\n");
    at = at == std::string::npos ? (s.rfind("\r\n", 0) == 0 ? 2 : 0) : at + 4;
    std::vector<std::string> names;
    for (size_t e; at < s.size(); at = e + 2) {
        e = s.find("\r\n", at);
        if (e == std::string::npos) e = s.size();
        std::string line = s.substr(at, e - at);
        names.push_back(line.substr(0, line.find(':')));
    }
    return names;
}

std::string value(HTEXT rec, uint32_t key) {
    int64_t n = 0;
    auto* p = reinterpret_cast<const char*>(rec_get(rec, key, REC_IDKEY | REC_BODY | REC_RAW, &n));
    return p ? std::string(p, size_t(n)) : std::string("(none)");
}

std::string name_of(uint32_t key) {
    char b[16];
    return id_name(key, b);
}

// The body of a record from its first empty line on.
std::string body(HTEXT rec) {
    std::string s = bytes(rec);
    size_t at = s.find("\r\n\r\n");
    if (at != std::string::npos) return s.substr(at + 4);
    return s.rfind("\r\n", 0) == 0 ? s.substr(2) : std::string();
}

std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().string()] = slurp(e.path());
    return files;
}

class CfgStyleTest : public StyleTest {};

TEST_F(CfgStyleTest, StyleOfAViewByKind) {
    const RECID viewstd = add(CFGKIND_VIEW, "標準", {}, true);
    const RECID para = add(CFGKIND_PARA, "段落", {}, false);
    const RECID typed = add(CFGKIND_VIEW, "型の表示", [&](HTEXT r) { rec_setrecid(r, CFGKIND_PARA, &para); });
    const RECID own = add(CFGKIND_VIEW, "自分の表示");
    const RECID colors = add(CFGKIND_COLOR, "色");
    const RECID null{};

    struct CASE {
        const char* what;
        uint32_t kind;
        std::optional<RECID> choice;  // the view's own choice
        bool typenames;               // the text type names the view style, colours and a print layout
        bool fixed;                   // view flag 0x4000
        RECID expect;                 // {0,0,0,1} stands for the text type's own ID
    };
    const RECID TYPE{0, 0, 0, 1};
    const RECID printstd = std_id(CFGKIND_PRINT);
    const std::vector<CASE> cases = {
        {"own choice wins over the text type", CFGKIND_VIEW, own, true, false, own},
        {"the view style the text type names", CFGKIND_VIEW, {}, true, false, typed},
        {"neither: the standard view style", CFGKIND_VIEW, {}, false, false, viewstd},
        {"the text type itself", CFGKIND_FILE, {}, true, false, TYPE},
        {"a chosen text type", CFGKIND_FILE, own, true, false, own},
        {"fixed styles have no text type", CFGKIND_FILE, own, true, true, null},
        {"fixed styles still find the view style", CFGKIND_VIEW, {}, true, true, typed},
        {"the paragraph style the view style names", CFGKIND_PARA, {}, true, false, para},
        {"a view style without one: standard", CFGKIND_PARA, {}, false, false, std_id(CFGKIND_PARA)},
        {"colours the type names", CFGKIND_COLOR, {}, true, false, colors},
        {"a print layout the type does not name", CFGKIND_PRINT, {}, true, false, printstd},
        {"a kind that is no style", CFGKIND_THEME, {}, true, false, null},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        HTEXT t = typed_text([&](HTEXT r) {
            if (!c.typenames) return;
            rec_setrecid(r, CFGKIND_VIEW, &typed);
            rec_setrecid(r, CFGKIND_COLOR, &colors);
        });
        HVIEW v = view(t);
        if (c.fixed) v->options1 |= 0x4000;
        if (c.choice) rec_setrecid(v->stylechoice, cfg_style_key(v, c.kind, 0, 0), &*c.choice);
        RECID got;
        cfg_style_id(v, c.kind, &got);
        RECID expect = rec_idcmp(&c.expect, &TYPE) == 0 ? msgid(t->texttype) : c.expect;
        EXPECT_EQ(idstr(got), idstr(expect));
        if (c.kind == CFGKIND_VIEW) {
            EXPECT_EQ(idstr(msgid(style_view_settings(v))), idstr(expect));
        }
    }
    // The standard record's ID is no embedded one; the embedded ID names its kind.
    RECID emb;
    EXPECT_EQ(cfg_embedded_index(&viewstd), 0u);
    EXPECT_EQ(cfg_embedded_index(cfg_embedded_id(&emb, CFGKIND_PARA)), CFGKIND_PARA);
    EXPECT_EQ(cfg_embedded_index(nullptr), 0u);
}

TEST_F(CfgStyleTest, ChoosingWritesOnlyTheKindsChosenKey) {
    HVIEW v = view(typed_text({}));
    RECID para = add(CFGKIND_PARA, "段落");
    ASSERT_EQ(cfg_style_set(v, CFGKIND_PARA, &para), &para);
    EXPECT_EQ(body_names(v->stylechoice), std::vector<std::string>{name_of(15313720)});
    RECID got;
    EXPECT_EQ(idstr(*cfg_style_id(v, CFGKIND_PARA, &got)), idstr(para));

    // A view with fixed styles cannot change its text type; nothing is written.
    v->options1 |= 0x4000;
    std::string before = bytes(v->stylechoice);
    RECID type = add(CFGKIND_FILE, "型");
    EXPECT_EQ(cfg_style_set(v, CFGKIND_FILE, &type), nullptr);
    EXPECT_EQ(bytes(v->stylechoice), before);
    // A kind that is no style writes nothing either.
    EXPECT_EQ(cfg_style_set(v, CFGKIND_THEME, &type), nullptr);
    EXPECT_EQ(bytes(v->stylechoice), before);
}

TEST_F(CfgStyleTest, EmbeddedStyleSurvivesStoreAndBuild) {
    add(CFGKIND_VIEW, "標準",
        [](HTEXT r) {
            rec_setint(r, 25958, 8);
            rec_settext(r, 299900, sj("ＭＳ ゴシック").c_str());
            rec_settext(r, 1175844701, "0.4L frame=1 int=0.2L");
            rec_settext(r, 680924140, "a;b \"q\" c=d");
            rec_settext(r, 10796232, "  two leading blanks");
        },
        true);
    add(CFGKIND_COLOR, "標準", [](HTEXT r) {
        // Section lines are free lines: blanks, colons, quotes and an empty line.
        text_gotoend(r);
        text_addstr(r, "[keywords]\r\n  if: \"then\"\r\n\r\n\tTAB=1;x\r\n");
    }, true);

    for (uint32_t kind : {CFGKIND_VIEW, CFGKIND_COLOR}) {
        SCOPED_TRACE(kind);
        HVIEW v = view(typed_text({}));
        HTEXT set = cfg_set_open_view(kind, v);
        // Nothing stored yet: a copy of the style the view uses, named by the embedded ID.
        HTEXT first = cfg_embedded_rec(set);
        ASSERT_TRUE(first);
        RECID emb;
        cfg_embedded_id(&emb, kind);
        EXPECT_EQ(idstr(msgid(first)), idstr(emb));
        EXPECT_EQ(u8(cfg_rec_title(first)), "専用設定");
        HTEXT standard = cfg_rec_get(set, nullptr, 0);
        EXPECT_EQ(body(first), body(standard));
        text_free(standard);

        ASSERT_TRUE(cfg_embed_store(set, first, v->stylechoice, 0));
        HTEXT second = cfg_embedded_rec(set);
        ASSERT_TRUE(second);
        EXPECT_EQ(body(second), body(first));
        EXPECT_EQ(idstr(msgid(second)), idstr(emb));
        // A second round leaves the stored form as it was.
        std::string stored = bytes(v->stylechoice);
        ASSERT_TRUE(cfg_embed_store(set, second, v->stylechoice, 0));
        EXPECT_EQ(bytes(v->stylechoice), stored);
        // The set gives the embedded style for its ID, unless told not to.
        HTEXT got = cfg_rec_get(set, &emb, 0);
        EXPECT_EQ(bytes(got), bytes(second));
        EXPECT_EQ(cfg_rec_get(set, &emb, CFGGET_NOEMBED), nullptr);
        text_free(got);
        text_free(second);
        text_free(first);
        text_free(set);
    }

    // A stored text that does not convert gives an empty record with the embedded ID.
    HVIEW v = view(typed_text({}));
    HTEXT set = cfg_set_open_view(CFGKIND_VIEW, v);
    rec_settext(v->stylechoice, cfg_style_key(v, CFGKIND_VIEW, 1, 0), "=no name");
    HTEXT broken = cfg_embedded_rec(set);
    ASSERT_TRUE(broken);
    EXPECT_EQ(body(broken), "");
    RECID emb;
    EXPECT_EQ(idstr(msgid(broken)), idstr(*cfg_embedded_id(&emb, CFGKIND_VIEW)));
    text_free(broken);
    text_free(set);
    // Without a view or a style-choice record nothing is built.
    HTEXT unbound = cfg_set_open(CFGKIND_VIEW);
    EXPECT_EQ(cfg_embedded_rec(unbound), nullptr);
    EXPECT_EQ(cfg_embedded_id_set(unbound, &emb), nullptr);
    text_free(unbound);
}

TEST_F(CfgStyleTest, EmbedSaveChangesOnlyTheDocumentsView) {
    const RECID viewstd = add(CFGKIND_VIEW, "標準", [](HTEXT r) { rec_setint(r, 25958, 8); }, true);
    HVIEW mine = view(typed_text({}));
    HVIEW other = view(typed_text({}));
    RECID emb;
    cfg_embedded_id(&emb, CFGKIND_VIEW);
    ASSERT_TRUE(cfg_style_set(mine, CFGKIND_VIEW, &emb));
    HTEXT set = cfg_set_open_view(CFGKIND_VIEW, mine);
    HTEXT rec = cfg_embedded_rec(set);
    ASSERT_TRUE(rec);
    rec_setint(rec, 25958, 3);

    const auto before = snapshot(cfg);
    EXPECT_EQ(cfg_embed_save(set, rec), 1);
    EXPECT_EQ(snapshot(cfg), before);

    EXPECT_EQ(rec_getint(style_view_settings(mine), 25958), 3);
    EXPECT_EQ(idstr(msgid(style_view_settings(mine))), idstr(emb));
    EXPECT_EQ(rec_getint(style_view_settings(other), 25958), 8);
    EXPECT_EQ(idstr(msgid(style_view_settings(other))), idstr(viewstd));

    // A record of the files is no embedded style; one of another kind is, but is not stored.
    HTEXT standard = cfg_rec_get(set, nullptr, 0);
    EXPECT_EQ(cfg_embed_save(set, standard), 0);
    std::string choice = bytes(mine->stylechoice);
    RECID coloremb;
    rec_setmsgid(standard, nullptr, cfg_embedded_id(&coloremb, CFGKIND_COLOR));
    EXPECT_EQ(cfg_embed_save(set, standard), 1);
    EXPECT_EQ(bytes(mine->stylechoice), choice);
    EXPECT_EQ(snapshot(cfg), before);
    text_free(standard);
    text_free(rec);
    text_free(set);
}

TEST_F(CfgStyleTest, EmbedStylesCopiesBetweenChoiceAndDocumentState) {
    add(CFGKIND_VIEW, "標準", [](HTEXT r) { rec_setint(r, 25958, 6); }, true);
    const RECID view1 = add(CFGKIND_VIEW, "表示1", [](HTEXT r) { rec_setint(r, 25958, 2); });
    const RECID para = add(CFGKIND_PARA, "段落");
    HVIEW v = view(typed_text({}));
    const uint32_t VIEWKEY = cfg_style_key(v, CFGKIND_VIEW, 0, 0), VIEWEMB = cfg_style_key(v, CFGKIND_VIEW, 1, 0);
    const uint32_t PARAKEY = cfg_style_key(v, CFGKIND_PARA, 0, 0);

    // From a stored state into the view: chosen keys, embedded texts and document values.
    HTEXT state = text_new();
    rec_setrecid(state, VIEWKEY, &view1);
    rec_settext(state, VIEWEMB, "x=\"1\"");
    rec_setint(state, 25958, 5);
    rec_setint(state, 777, 1);  // no style value: stays behind
    cfg_embed_styles(v, state, 0);
    RECID got;
    EXPECT_EQ(idstr(*rec_getrecid(v->stylechoice, VIEWKEY, &got)), idstr(view1));
    EXPECT_EQ(value(v->stylechoice, VIEWEMB), "x=\"1\"");
    EXPECT_EQ(rec_getint(v->stylechoice, 25958), 5);
    EXPECT_FALSE(rec_has(v->stylechoice, 777));
    text_free(state);

    // Only the chosen keys, back into a record.
    rec_setrecid(v->stylechoice, PARAKEY, &para);
    HTEXT chosen = text_new();
    cfg_embed_styles(v, chosen, CFGEMB_TORECORD | CFGEMB_CHOSEN);
    EXPECT_TRUE(rec_has(chosen, VIEWKEY));
    EXPECT_TRUE(rec_has(chosen, PARAKEY));
    EXPECT_FALSE(rec_has(chosen, VIEWEMB));
    EXPECT_EQ(rec_getint(chosen, 25958), 5);
    text_free(chosen);

    // The current styles made embedded styles of the record: each kind's chosen key is its
    // embedded ID and its embedded text is a copy of what the view uses now.
    HTEXT saved = text_new();
    cfg_embed_styles(v, saved, CFGEMB_TORECORD | CFGEMB_CURRENT);
    for (uint32_t kind : cfg_style_kinds) {
        SCOPED_TRACE(kind);
        RECID emb;
        cfg_embedded_id(&emb, kind);
        EXPECT_EQ(idstr(*rec_getrecid(saved, cfg_style_key(v, kind, 0, 0), &got)), idstr(emb));
    }
    // The view style's copy holds view1's value; built back, it is view1's body.
    HVIEW reader = view(typed_text({}));
    cfg_embed_styles(reader, saved, 0);
    HTEXT set = cfg_set_open_view(CFGKIND_VIEW, reader);
    HTEXT copy = cfg_embedded_rec(set);
    ASSERT_TRUE(copy);
    EXPECT_EQ(rec_getint(copy, 25958), 2);
    EXPECT_EQ(rec_getint(style_view_settings(reader), 25958), 2);
    text_free(copy);
    text_free(set);
    text_free(saved);

    // A ".text" document keeps its text type, view style and print layout in itself.
    HVIEW doc = view(typed_text({}));
    doc->text->formatmode = 1;
    HTEXT none = text_new();
    cfg_embed_styles(doc, none, 0);
    for (uint32_t kind : {CFGKIND_FILE, CFGKIND_VIEW, CFGKIND_PRINT}) {
        RECID emb;
        cfg_embedded_id(&emb, kind);
        EXPECT_EQ(idstr(*rec_getrecid(doc->stylechoice, cfg_style_key(doc, kind, 0, 0), &got)), idstr(emb));
    }
    text_free(none);
}

TEST_F(CfgStyleTest, ChangeReachesOnlyTheViewsThatUseTheRecord) {
    add(CFGKIND_VIEW, "標準", {}, true);
    add(CFGKIND_COLOR, "標準", {}, true);
    const RECID altview = add(CFGKIND_VIEW, "別の表示");
    const RECID red = add(CFGKIND_COLOR, "赤");
    const RECID blue = add(CFGKIND_COLOR, "青");

    HWND frame = top();
    HWND w1 = child(frame), w2 = child(frame);
    HVIEW v1 = view(typed_text({}), w1);
    HVIEW v2 = view(typed_text({}), w2);
    RECID r = red, b = blue, alt = altview;
    cfg_style_set(v1, CFGKIND_COLOR, &r);
    cfg_style_set(v2, CFGKIND_COLOR, &b);
    cfg_style_set(v2, CFGKIND_VIEW, &alt);
    frame_of_thread_set(&frame, 1);
    log().hook = [&](HWND w, uint32_t msg, uint64_t wp, int64_t lp) {
        if (w == frame) cfg_frame_notify(w, msg, wp, lp);
    };

    // Saving one colour record queues its ID; an environment record queues nothing.
    HTEXT colors = cfg_set_open(CFGKIND_COLOR);
    HTEXT rec = cfg_rec_get(colors, &red, 0);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(cfg_rec_store_notify(colors, cfg_set_records(colors, 0), rec));
    text_free(rec);
    text_free(colors);
    HTEXT env = cfg_set_open(CFGKIND_ENV);
    HTEXT envrec = cfg_rec_get(env, nullptr, 0);
    ASSERT_TRUE(envrec);
    EXPECT_TRUE(cfg_rec_store_notify(env, cfg_set_records(env, 0), envrec));
    text_free(envrec);
    text_free(env);
    // Embedded IDs are never queued.
    RECID emb;
    cfg_note_change(nullptr, cfg_embedded_id(&emb, CFGKIND_COLOR));
    std::string pending = cfg_pending_changes();
    pending.erase(std::remove(pending.begin(), pending.end(), '\r'), pending.end());
    EXPECT_EQ(pending, idstr(red) + "\n");

    cfg_flush_changes();
    EXPECT_EQ(std::string(cfg_pending_changes()), "");
    pf::headless()->pump();
    EXPECT_EQ(log().count(CFGMSG_CHANGED1, frame), 1);
    EXPECT_EQ(log().count(CFGMSG_CHANGED2, frame), 1);
    EXPECT_LT(log().index(CFGMSG_CHANGED1, frame), log().index(CFGMSG_CHANGED2, frame));
    EXPECT_EQ(syn_build_rules_count(v1), 1);
    EXPECT_EQ(syn_build_rules_count(v2), 0);
    EXPECT_EQ(view_reload_count(v1) + view_reload_count(v2), 0);

    // Each view refreshes for what it uses, and only for that.
    for (HVIEW v : {v1, v2}) cfg_view_style_changed(v, &blue);
    EXPECT_EQ(syn_build_rules_count(v1), 1);
    EXPECT_EQ(syn_build_rules_count(v2), 1);
    style_view_settings(v1);
    style_view_settings(v2);
    for (HVIEW v : {v1, v2}) cfg_view_style_changed(v, &altview);
    EXPECT_EQ(view_reload_count(v1), 0);
    EXPECT_EQ(view_reload_count(v2), 1);
    EXPECT_NE(v1->dispset, nullptr);
    EXPECT_EQ(v2->dispset, nullptr);  // dropped, loaded again on the next use
    // A view a print job uses is left alone.
    v1->printjob = 1;
    cfg_view_style_changed(v1, &red);
    EXPECT_EQ(syn_build_rules_count(v1), 1);
    v1->printjob = 0;

    // The PDF notice reaches the windows of views showing a PDF, twice.
    v1->showspdf = 1;
    app_broadcast(CFGMSG_PDFNOTICE, 0, 0);
    pf::headless()->pump();
    EXPECT_EQ(log().count(CFGMSG_PDFNOTICE, frame), 2);
    EXPECT_EQ(log().count(WM_ASYNCNOTIFY, w1), 2);
    EXPECT_EQ(log().count(WM_ASYNCNOTIFY, w2), 0);
}

}  // namespace
