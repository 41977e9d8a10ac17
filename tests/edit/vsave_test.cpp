// Saving through the view: byte-exact saves in every code and line-end kind against outside
// converters, the save-as prompts (extension fixed, overwrite question, copies that stay bound,
// the selection), read-only files, a folder that refuses the file, and the file-date question.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/code.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmdexec.h"
#include "edit/vload.h"
#include "edit/vsave.h"
#include "settings/prefs.h"
#include "tests/edit/fixtures/filefixture.h"
#include "text/text.h"
#include "view/viewtimer.h"

using namespace filetest;
using layouttest::sjis;

namespace {

const std::string kFixture = read_file(fixture_dir() + "/prose.txt");

struct Code {
    const char* name;
    uint32_t code;
    std::string tool;  // UTF-8 in, the file's bytes out
    std::string bom;
    std::string compare;  // applied to both sides before comparing ("" none)
};

const Code kCodes[] = {
    {"Shift-JIS", CODE_SJIS, "iconv -f UTF-8 -t CP932", "", ""},
    {"EUC-JP", CODE_EUC, "nkf -x --ic=UTF-8 --oc=CP51932", "", ""},
    {"UTF-8", CODE_UTF, "cat", "", ""},
    {"UTF-16LE", CODE_UNI, "iconv -f UTF-8 -t UTF-16LE", "\xFF\xFE", ""},
    // The writer closes with ESC ( J, nkf with ESC ( B: both are compared as Shift-JIS.
    // The writer holds half-width kana as full-width ones, as nkf's reading does.
    {"ISO-2022-JP", CODE_JIS, "nkf -j -x --ic=UTF-8", "", "nkf -J -s"},
};

struct Ends {
    const char* name;
    std::string eol;
    uint32_t kind;  // the text's newline kind
};
const Ends kEnds[] = {{"CR LF", "\r\n", 0}, {"LF", "\n", 2}, {"CR", "\r", 1}};

class SaveTest : public FileTest {
protected:
    // The save command as the executor runs it.
    static int save(HVIEW v) { return vcmd_save(v); }
    static std::string text_bytes(HVIEW v) { return text_of(v->text); }
    // A loaded document with a change typed at the end of its first line.
    HVIEW changed_doc(const std::string& file, const std::string& content) {
        write_file(file, content);
        HVIEW v = doc_view();
        EXPECT_EQ(open(v, file), 1);
        type_at_end_of_line1(v, "!");
        return v;
    }
    static void type_at_end_of_line1(HVIEW v, const std::string& s) {
        std::string b = text_of(v->text);
        size_t e = b.find_first_of("\r\n");
        text_setcur(v->text, int64_t(e == std::string::npos ? b.size() : e));
        caret_sync(v);
        vcmd_insert_typed(v, s.c_str(), 0);
    }
};

TEST_F(SaveTest, SavesByteForByteInEveryCodeAndLineEnd) {
    std::string line1 = kFixture.substr(0, kFixture.find('\n'));
    std::string expected = line1 + "ab\xE3\x82\xAB" + kFixture.substr(line1.size());  // "abカ"
    for (const Code& c : kCodes) {
        for (const Ends& e : kEnds) {
            SCOPED_TRACE(std::string(c.name) + " " + e.name);
            std::string file = path(std::string(c.name) + "-" + std::to_string(e.kind) + ".txt");
            std::string before = c.bom + filter(c.tool, with_ends(kFixture, e.eol), dir);
            ASSERT_FALSE(before.empty());
            write_file(file, before);
            HVIEW v = doc_view(c.code, e.kind);
            ASSERT_EQ(open(v, file), 1);
            EXPECT_EQ(text_bytes(v), sjis(with_ends(kFixture, "\r\n").c_str()));
            EXPECT_EQ(v->text->modified, 0u);
            type_at_end_of_line1(v, "ab" + sjis("カナ"));
            vcmd_exec(v, VCMD_BS_ID);
            EXPECT_EQ(v->text->modified, 1u);
            events.clear();
            vcmd_exec(v, 888557);  // SAVE
            std::string want = c.bom + filter(c.tool, with_ends(expected, e.eol), dir);
            std::string got = read_file(file);
            if (!c.compare.empty()) {
                want = filter(c.compare, want, dir);
                got = filter(c.compare, got, dir);
            }
            EXPECT_EQ(got, want);
            EXPECT_EQ(v->text->modified, 0u);
            EXPECT_EQ(count_events(VEV_SAVED), 1);
            EXPECT_EQ(count_events(VEV_BEFORE_SAVE), 1);
        }
    }
}

TEST_F(SaveTest, SaveAsFixesTheExtensionAndRebindsTheDocument) {
    struct Case {
        const char* doc;     // the document's file name
        const char* answer;  // what the user types in the panel
        const char* saved;   // the file written
    } cases[] = {
        {"note.c", "other", "other.c"},         // no extension: the type's
        {"plain.txt", "bare.", "bare"},         // a lone point goes
        {"keep.txt", "named.md", "named.md"},
        {"conv.txt", "own.text", "own.text"},  // the system's own format: re-bound through a reload
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        HVIEW v = changed_doc(path(c.doc), "abc\r\n");
        h().queueSavePanel(path(c.answer));
        EXPECT_EQ(vcmd_save_as(v, 0), 1);
        // The own format is written as a record document: its header (with the text type) and
        // an empty line above the content.
        const bool record = v->text->formatmode == 1;
        EXPECT_EQ(record, std::string(c.saved) == "own.text");
        const int64_t body = record ? rec_bodypos(v->text) : 0;
        const std::string saved = read_file(path(c.saved));
        EXPECT_EQ(saved.substr(size_t(body)), "abc!\r\n");
        if (record) {
            EXPECT_EQ(saved.substr(0, size_t(body)), text_of(v->text).substr(0, size_t(body)));
            EXPECT_TRUE(rec_hashdr(v->text, 192410911)) << saved;
        }
        EXPECT_EQ(std::string(v->text->filename), path(c.saved));
        EXPECT_EQ(v->text->modified, 0u);
        EXPECT_EQ(read_file(path(c.doc)), "abc\r\n");
        EXPECT_EQ(caret_offset(v), body + 4);  // after the typed "!"
    }
    struct stat st {};
    EXPECT_NE(stat(path("bare.").c_str(), &st), 0);
    // A cancelled panel writes nothing.
    HVIEW v = changed_doc(path("cancel.txt"), "x");
    h().queueSavePanel(std::nullopt);
    EXPECT_EQ(vcmd_save_as(v, 0), 0);
    EXPECT_EQ(v->text->modified, 1u);
}

TEST_F(SaveTest, SavingACopyOverAnExistingFileAsksAndStaysBound) {
    HVIEW v = changed_doc(path("doc.txt"), "abc\r\n");
    write_file(path("copy.txt"), "old");
    // No: nothing is written.
    h().queueSavePanel(path("copy.txt"));
    std::string message;
    note_message(&message);
    answer_no();
    EXPECT_EQ(vcmd_save_as(v, VSA_KEEPNAME), 0);
    EXPECT_NE(message.find(sjis("ファイルは存在します。")), std::string::npos) << message;
    EXPECT_NE(message.find(path("copy.txt")), std::string::npos);
    EXPECT_EQ(read_file(path("copy.txt")), "old");
    // Yes: the copy is written, the document keeps its name and its changes.
    h().queueSavePanel(path("copy.txt"));
    answer_yes();
    EXPECT_EQ(vcmd_save_as(v, VSA_KEEPNAME), 1);
    EXPECT_EQ(read_file(path("copy.txt")), "abc!\r\n");
    EXPECT_EQ(std::string(v->text->filename), path("doc.txt"));
    EXPECT_EQ(read_file(path("doc.txt")), "abc\r\n");
    EXPECT_EQ(v->text->modified, 1u);
}

TEST_F(SaveTest, SavingTheSelection) {
    HVIEW v = changed_doc(path("doc.txt"), "abc\r\ndef\r\n");
    // A selection goes to a new file alone; the document stays bound and changed.
    v->selmode = SELMODE_CHAR;
    v->sel.anchor = 6;  // "def"
    v->sel.moving = 9;
    sel_normalise(v);
    ASSERT_EQ(sel_end(v) - sel_start(v), 3);
    h().queueSavePanel(path("part.txt"));
    EXPECT_EQ(vcmd_save_as(v, VSA_KEEPNAME | VSA_SELECTION), 1);
    EXPECT_EQ(read_file(path("part.txt")), "def");
    EXPECT_EQ(std::string(v->text->filename), path("doc.txt"));
    EXPECT_EQ(v->text->modified, 1u);
    v->selmode = 0;
    sel_normalise(v);
    // Without a selection, onto the document's own file: a plain save, no question.
    h().queueSavePanel(path("doc.txt"));
    events.clear();
    EXPECT_EQ(vcmd_save_as(v, VSA_KEEPNAME | VSA_SELECTION), 1);
    EXPECT_EQ(read_file(path("doc.txt")), "abc!\r\ndef\r\n");
    EXPECT_EQ(count_events(VEV_SAVED), 1);
    // Without a selection, onto another existing file: the whole text would go over it, so the
    // overwrite question comes first.
    type_at_end_of_line1(v, "?");
    write_file(path("other.txt"), "keep me");
    h().queueSavePanel(path("other.txt"));
    std::string message;
    note_message(&message);
    answer_no();
    EXPECT_EQ(vcmd_save_as(v, VSA_KEEPNAME | VSA_SELECTION), 0);
    EXPECT_NE(message.find(sjis("上書きしますか")), std::string::npos) << message;
    EXPECT_EQ(read_file(path("other.txt")), "keep me");
}

TEST_F(SaveTest, ReadOnlyFileIsWrittenOnlyAfterTwoYesesAndKeepsItsMode) {
    HVIEW v = changed_doc(path("ro.txt"), "abc");
    chmod(path("ro.txt").c_str(), 0444);
    // Yes twice: saved, and the mode is the file's again.
    std::string first, second;
    note_message(&first);
    answer_yes();
    note_message(&second);
    answer_yes();
    EXPECT_EQ(save(v), 1);
    EXPECT_NE(first.find(sjis("強制的に保存しますか")), std::string::npos) << first;
    EXPECT_NE(second.find(sjis("本当に上書きしてよいですか")), std::string::npos) << second;
    EXPECT_EQ(read_file(path("ro.txt")), "abc!");
    struct stat st {};
    ASSERT_EQ(stat(path("ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(v->text->modified, 0u);
    // Yes, then no: nothing is written, and it may be asked again.
    type_at_end_of_line1(v, "?");
    answer_yes();
    answer_no();
    std::string report;
    note_message(&report);
    answer_yes();
    std::vector<std::string> boxes;
    EXPECT_EQ(save(v), 0);
    EXPECT_NE(report.find(sjis("保存できません")), std::string::npos) << report;
    EXPECT_EQ(read_file(path("ro.txt")), "abc!");
    EXPECT_EQ(vsave_noask(v->text), 0);
    // No at once: nothing is written, "保存できません" is not shown (every box goes to the
    // trace), and later failed saves return at once.
    answer_no();
    win_trace_clear();
    EXPECT_EQ(save(v), 0);
    EXPECT_EQ(read_file(path("ro.txt")), "abc!");
    EXPECT_EQ(vsave_noask(v->text), 1);
    msgbox_capture(&boxes);
    EXPECT_EQ(save(v), 0);
    msgbox_capture(nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(win_trace_contents().find(sjis("保存できません")), std::string::npos);
    EXPECT_EQ(v->text->modified, 1u);
    EXPECT_EQ(stat(path("ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST_F(SaveTest, AFolderThatRefusesTheFileReportsAndKeepsTheText) {
    HVIEW v = changed_doc(path("doc.txt"), "abc");
    std::string locked = path("locked");
    mkdir(locked.c_str(), 0555);
    std::vector<std::string> boxes;
    {
        ModesObeyed modes;
        h().queueSavePanel(locked + "/new.txt");
        msgbox_capture(&boxes);
        EXPECT_EQ(vcmd_save_as(v, 0), 0);
        msgbox_capture(nullptr);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], locked + "/new.txt\r\n" + sjis("保存できません"));
    EXPECT_EQ(read_file(path("doc.txt")), "abc");
    EXPECT_EQ(std::string(v->text->filename), path("doc.txt"));
    EXPECT_EQ(v->text->modified, 1u);
    struct stat st {};
    EXPECT_NE(stat((locked + "/new.txt").c_str(), &st), 0);
}

TEST_F(SaveTest, FileChangedElsewhereAsksBeforeTheSave) {
    const std::string file = path("doc.txt");
    struct Case {
        uint32_t button;
        int result;
        bool written;
        const char* text;  // the text afterwards
    } cases[] = {
        {DLG_OK, 0, false, "theirs\r\n"},  // reload (after its own question): nothing is written
        {556626173, 1, true, "mine!\r\n"},  // IGNORE: the save goes on
        {DLG_CANCEL, 0, false, "mine!\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        HVIEW v = changed_doc(file, "mine\r\n");
        write_file(file, "theirs\r\n");
        shift_mtime(file, 100);
        ASSERT_EQ(text_file_changed(v->text), 1);
        std::string message;
        bool nested = false;
        note_message(&message);
        pf::headless()->modalStep([&] {
            // While the question is open it is not asked a second time.
            nested = v->dateprompt && vcmd_check_file_date(v, VFD_SAVE) == 1;
        });
        answer_button(c.button);
        std::string reload_question;
        if (c.button == DLG_OK) {
            note_message(&reload_question);
            answer_yes();
        }
        EXPECT_EQ(save(v), c.result);
        EXPECT_EQ(text_of(v->text), c.text);
        EXPECT_EQ(v->text->modified, c.button == DLG_OK ? 0u : c.result == 1 ? 0u : 1u);
        // The reload asks first because the text was changed.
        if (c.button == DLG_OK) {
            EXPECT_FALSE(reload_question.empty() || reload_question == "<none>");
        }
        EXPECT_TRUE(nested);
        EXPECT_NE(message.find(sjis("ファイルが他アプリで編集されています")), std::string::npos) << message;
        EXPECT_NE(message.find(file), std::string::npos);
        EXPECT_EQ(read_file(file), c.written ? "mine!\r\n" : "theirs\r\n");
        EXPECT_EQ(v->dateprompt, 0u);
    }
}

TEST_F(SaveTest, TheApplicationsOptionsMakeRecordsAndSilenceTheDateQuestion) {
    const uint32_t kept = app_option_word();
    // Record format: the whole text saved under a new name becomes a record document.
    app_set_option_word(kept | 0x2000000);
    HVIEW v = changed_doc(path("plain.txt"), "abc\r\n");
    h().queueSavePanel(path("copy.txt"));
    EXPECT_EQ(vcmd_save_as(v, 0), 1);
    EXPECT_EQ(v->text->formatmode, 1u);
    const std::string saved = read_file(path("copy.txt"));
    EXPECT_EQ(saved, text_of(v->text));
    EXPECT_EQ(saved.substr(size_t(rec_bodypos(v->text))), "abc!\r\n");
    EXPECT_TRUE(rec_hashdr(v->text, 192410911));
    EXPECT_EQ(read_file(path("plain.txt")), "abc\r\n");
    // Ignoring changed files: a file changed elsewhere is saved over without a question (one
    // that went unanswered would cancel the save).
    app_set_option_word(kept | 0x20000000);
    HVIEW w = changed_doc(path("doc.txt"), "mine\r\n");
    write_file(path("doc.txt"), "theirs\r\n");
    shift_mtime(path("doc.txt"), 100);
    EXPECT_EQ(save(w), 1);
    EXPECT_EQ(read_file(path("doc.txt")), "mine!\r\n");
    app_set_option_word(kept);
}

TEST_F(SaveTest, IgnoringOnActivationSilencesTheQuestionUntilTheNextChange) {
    const std::string file = path("doc.txt");
    HVIEW v = changed_doc(file, "mine\r\n");
    EXPECT_EQ(vcmd_check_file_date(v, VFD_ACTIVATE), 1);  // unchanged: nothing asked
    write_file(file, "theirs\r\n");
    shift_mtime(file, 100);
    answer_button(556626173);
    EXPECT_EQ(vcmd_check_file_date(v, VFD_ACTIVATE), 1);
    // Asked nothing: a question without an answer would end as cancel (0).
    EXPECT_EQ(vcmd_check_file_date(v, VFD_ACTIVATE), 1);
    EXPECT_EQ(vcmd_check_file_date(v, VFD_ACTIVATE), 1);
    shift_mtime(file, 100);
    answer_button(DLG_CANCEL);
    EXPECT_EQ(vcmd_check_file_date(v, VFD_ACTIVATE), 0);
    // Another kind of view asks only when it carries the date-check bit.
    v->kind = 22087196;
    EXPECT_EQ(vcmd_check_file_date(v, VFD_ACTIVATE), 1);
    v->kind = 0;
    // The activation timer asks the same question.
    std::string message;
    note_message(&message);
    answer_button(DLG_CANCEL);
    view_timer(v, 112);
    EXPECT_NE(message.find(sjis("ファイルが他アプリで編集されています")), std::string::npos) << message;
    // Ignoring before a save does not take the new time: the next activation asks again.
    answer_button(556626173);
    EXPECT_EQ(vcmd_check_file_date(v, VFD_SAVE), 1);
    answer_button(DLG_CANCEL);
    EXPECT_EQ(vcmd_check_file_date(v, VFD_ACTIVATE), 0);
}

}  // namespace

namespace {

TEST_F(SaveTest, RecordDocumentHeadersFollowTheCodeAndLineEnds) {
    // Header fields 399 and 23528 as identifiers; the caret keeps its place in the body.
    const std::string body = "\r\n\r\nbody\r\n";
    HVIEW v = edit_view("KC: SJIS\r\nRET: CRLF" + body);
    HTEXT t = v->text;
    t->formatmode = 1;
    t->code = CODE_UTF;
    t->newline = 2;
    int64_t in_body = text_len(t) - 4;
    caret_set_textpos(v, in_body);
    vcmd_sync_header_fields(v, 0);
    EXPECT_EQ(text_of(t), "KC: UTF\r\nRET: LF" + body);
    EXPECT_EQ(caret_offset(v), in_body - 3);
    // keep_caret leaves the caret where it was; a document of another format is not touched.
    t->newline = 1;
    caret_set_textpos(v, text_len(t) - 4);
    vcmd_sync_header_fields(v, 1);
    EXPECT_EQ(text_of(t), "KC: UTF\r\nRET: CR" + body);
    EXPECT_EQ(caret_offset(v), text_len(t) - 4);
    t->formatmode = 0;
    t->newline = 0;
    vcmd_sync_header_fields(v, 0);
    EXPECT_EQ(text_of(t), "KC: UTF\r\nRET: CR" + body);
}

}  // namespace
