// The candidate collector. On the worker thread it runs at a lowered priority and polls the
// stop flag between steps; the document has its own mutex (given before the thread starts) and
// is read per paragraph under it or through copies. The result list and the word tree belong to
// the request until it is posted back.
#include "smart/qincollect.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/str.h"
#include "frame/framequery.h"
#include "frame/hist.h"
#include "host/msg.h"
#include "host/thr.h"
#include "ime/dic.h"
#include "ime/imedic.h"
#include "ime/userdic.h"
#include "settings/prefs.h"
#include "smart/ana.h"
#include "smart/qinfile.h"
#include "smart/qinline.h"
#include "smart/qinreq.h"
#include "smart/qinscan.h"
#include "text/format.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

// "！インテリジェンス入力！"
const char kBuilding[] = "\x81\x49\x83\x43\x83\x93\x83\x65\x83\x8A\x83\x57\x83\x46\x83\x93\x83\x58\x93\xFC\x97\xCD\x81\x49";
// "%s: 辞書作成中のため、候補の取得をスキップしました。\n"
const char kSkipped[] =
    "%s: \x8E\xAB\x8F\x91\x8D\xEC\x90\xAC\x92\x86\x82\xCC\x82\xBD\x82\xDF\x81\x41\x8C\xF3\x95\xE2\x82\xCC\x8E\xE6\x93"
    "\xBE\x82\xF0\x83\x58\x83\x4C\x83\x62\x83\x76\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n";

constexpr uint32_t kSearchBits = 0x60000;
constexpr int kFolderLimit = 100;
constexpr int kDictLimit = 500;

struct WORDNODE {
    WORDNODE* greater;
    WORDNODE* smaller;
    uint32_t count;
    uint32_t flags;
    char word[1];
};

WORDNODE* node_new(const char* w, size_t n, uint32_t count, uint32_t flags) {
    auto* nd = static_cast<WORDNODE*>(std::calloc(1, sizeof(WORDNODE) + n));
    if (!nd) return nullptr;
    nd->count = count;
    nd->flags = flags;
    std::memcpy(nd->word, w, n);
    return nd;
}

WORDNODE*& root_of(QINREQ* r) { return reinterpret_cast<WORDNODE*&>(r->wordtree); }

// Finds the node with the same word; with insert, links the new node in when there is none.
WORDNODE* qin_word_tree_find(QINREQ* r, WORDNODE* nd, bool insert) {
    WORDNODE** link = &root_of(r);
    while (*link) {
        const int c = std::strcmp((*link)->word, nd->word);
        if (c == 0) return *link;
        link = c < 0 ? &(*link)->greater : &(*link)->smaller;
    }
    if (insert) *link = nd;
    return nullptr;
}

bool stop_seen(QINREQ* r) {
    if (qin_collect_stop) r->flags |= QRQ_INCOMPLETE;
    return (r->flags & QRQ_INCOMPLETE) != 0;
}

bool same_file(HTEXT a, HTEXT b) {
    return a && b && a->filename && b->filename && path_compare(a->filename, b->filename) == 0;
}

// A list text made ready for the scanner: a line table with the analysis block.
void with_analysis(HTEXT t) {
    if (!t) return;
    if (t->linetab && !t->linetab->ltattr) text_linetabfree(t);
    t->ltattr = 1;
    if (!t->linetab) text_linetabinit(t);
}

void scan_history_list(QINREQ* r, uint32_t id, uint32_t sf) {
    HTEXT h = hist_open(id, 0);
    if (!h) return;
    with_analysis(h);
    qin_scan_text(r, h, QSK_HISTORY, sf, r->kana, r->kana ? int64_t(std::strlen(r->kana)) : 0);
    text_free(h);
}

void list_folder(QINREQ* r) {
    if (!r->folder || !r->word || !*r->word || (r->flags & QRQ_INCOMPLETE)) return;
    std::string folder = text_string(r->folder);
    while (!folder.empty() && (folder.back() == '\r' || folder.back() == '\n')) folder.pop_back();
    if (folder.empty() || !file_is_dir(folder.c_str())) return;
    if (folder.back() != '/') folder += '/';
    std::error_code ec;
    int n = 0;
    char kind[16];
    id_name(QIN_KIND_FILE, kind);
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string full = folder + it->path().filename().string();
        if (!str_findistr(full.c_str(), r->word)) continue;
        text_gotoend(r->list);
        text_printf(r->list, "q:%s t:80 \t%s\r\n", kind, full.c_str());
        r->count++;
        if (++n > kFolderLimit + 1) {
            r->flags |= QRQ_INCOMPLETE;
            r->cut = kFolderLimit;
            break;
        }
        if (stop_seen(r)) break;
    }
}

void scan_ref(QINREQ* r, uint32_t id, uint32_t kind, uint32_t sf, bool reading) {
    HTEXT t = qin_ref_text(r->text, id);
    if (!t) return;
    const int64_t klen = reading && r->kana ? int64_t(std::strlen(r->kana)) : 0;
    qin_scan_text(r, t, kind, sf, reading ? r->kana : nullptr, klen);
}

}  // namespace

void qin_toggle_mid(HTEXT t) {
    if (t) t->qinmid ^= 1;
}

// The view's own choice outlives the next application of the text type, which reads it back.
void qin_store_mid_flag(HTEXT t) {
    HTEXT choice = t && t->view ? t->view->stylechoice : nullptr;
    if (!choice) return;
    const uint32_t word = uint32_t(t->complopts) | (t->qinmid ? QIN_MIDBIT : 0u);
    rec_setint(choice, QIN_COMPLETION, int32_t(word));
}

void qin_list_set_source(HTEXT list, HTEXT source) {
    if (!list || list->subtext3 == source) return;
    HTEXT old = list->subtext3;
    list->subtext3 = source ? text_addref(source) : nullptr;
    text_free(old);
}

HTEXT qin_list_source(HTEXT list) { return list ? list->subtext3 : nullptr; }

HTEXT qin_snapshot_text(HTEXT t) {
    if (!t) return nullptr;
    TextLocked lk(t);
    HTEXT d = text_dup(t);
    if (!d) return nullptr;
    d->complopts = t->complopts;
    d->qinmid = t->qinmid;
    d->qinowner = t->qinowner ? t->qinowner : t;
    if (t->filename) d->filename = strdup(t->filename);
    d->histkind = t->histkind;
    d->dockind = t->dockind;
    d->filetime[0] = t->filetime[0];
    d->filetime[1] = t->filetime[1];
    d->hasname = t->hasname;
    return d;
}

void qin_collect_history(QINREQ* r, uint32_t id) {
    if (!r || !r->list || stop_seen(r)) return;
    HTEXT h = hist_open(id, 0);
    if (!h) return;
    char name[16];
    id_name(id, name);
    const std::vector<std::string> entries = qin_text_lines(h);
    text_free(h);
    const char* word = r->word ? r->word : "";
    for (const std::string& entry : entries) {
        if (entry.empty() || !str_findistr(entry.c_str(), word)) continue;
        text_gotoend(r->list);
        text_printf(r->list, "q:%s t:80 \t%s\r\n", name, entry.c_str());
        r->count++;
    }
}

void qin_scan_document(QINREQ* r, HTEXT t, uint32_t sf) {
    qin_scan_text(r, t, QSK_DOCUMENT, sf, r->kana, r->kana ? int64_t(std::strlen(r->kana)) : 0);
}

void qin_wordlist_scan(QINREQ* r, HTEXT wordlist, const char* prefix) {
    if (!r || !wordlist || !prefix || !*prefix) return;
    const std::string all = text_string(wordlist);
    const size_t plen = std::strlen(prefix);
    bool started = false;
    for (size_t at = 0; at < all.size() && !(r->flags & QRQ_INCOMPLETE);) {
        size_t e = all.find('\n', at);
        if (e == std::string::npos) e = all.size();
        std::string line = all.substr(at, e - at);
        at = e + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool has = line.size() >= plen && str_nicmp(line.c_str(), prefix, plen) == 0;
        if (!has) {
            if (started) break;
            continue;
        }
        started = true;
        const size_t colon = line.find(':');
        const size_t tab = line.find('\t');
        if (colon == std::string::npos || (tab != std::string::npos && colon > tab)) continue;
        const std::string word = line.substr(colon + 1, (tab == std::string::npos ? line.size() : tab) - colon - 1);
        uint32_t count = 0, flags = 0;
        if (tab != std::string::npos) {
            count = uint32_t(std::strtoul(line.c_str() + tab + 1, nullptr, 10));
            const size_t tab2 = line.find('\t', tab + 1);
            if (tab2 != std::string::npos) flags = uint32_t(std::strtoul(line.c_str() + tab2 + 1, nullptr, 10));
        }
        if (word.empty()) continue;
        WORDNODE* nd = node_new(word.data(), word.size(), count, flags);
        if (!nd) break;
        if (WORDNODE* same = qin_word_tree_find(r, nd, true)) {
            same->count += nd->count;
            std::free(nd);
        }
    }
}

void qin_collect_wordlist(QINREQ* r, HTEXT wordlist) {
    if (!r || !wordlist) return;
    if (r->kana && *r->kana) {
        qin_wordlist_scan(r, wordlist, r->kana);
        if (r->word && *r->word && std::strcmp(r->word, r->kana) != 0) qin_wordlist_scan(r, wordlist, r->word);
    } else if (r->word && *r->word) {
        qin_wordlist_scan(r, wordlist, r->word);
    }
}

void qin_flush_word_tree(QINREQ* r) {
    if (!r) return;
    WORDNODE* root = root_of(r);
    root_of(r) = nullptr;
    if (!root) return;
    // Pre-order (node, greater, smaller) with a stack of our own: a tree from a sorted list is
    // as deep as it is long.
    std::vector<WORDNODE*> stack{root};
    char name[16];
    while (!stack.empty()) {
        WORDNODE* nd = stack.back();
        stack.pop_back();
        if (nd->smaller) stack.push_back(nd->smaller);
        if (nd->greater) stack.push_back(nd->greater);
        if (r->list) {
            const uint32_t kind = (nd->flags & 1) ? QT_AWORD : QT_JWORD;
            id_name(kind, name);
            std::string word = nd->word, ruby;
            if (nd->flags & 2) {
                const size_t c = word.find(':');
                if (c != std::string::npos) ruby = word.substr(c + 1), word.resize(c);
            }
            std::string s = "hit:" + std::to_string(nd->count) + " q:" + name + " t:" +
                            std::to_string(qin_rank_of_type(r, kind)) + " type:" + name + " ";
            if (!ruby.empty()) s += "ruby:" + ruby + " ";
            s += "\t" + word + "\r\n";
            text_gotoend(r->list);
            text_addbytes(r->list, s.data(), int64_t(s.size()));
            r->count++;
        }
        std::free(nd);
    }
}

void qin_collect_analysis(QINREQ* r, HTEXT t, int use_open_files) {
    if (!r || !t || stop_seen(r)) return;
    if (!(r->word && *r->word) && !(r->kana && *r->kana)) return;
    if (!(use_open_files == 1 && (cfg_prefs.rsvf & 0x08) && !(r->flags & kSearchBits))) {
        HTEXT list = ana_analyse_file(t, ANA_WORDLIST);
        if (list) {
            qin_collect_wordlist(r, list);
            text_free(list);
        }
        return;
    }
    HTEXT files = r->view ? frame_tab_files(r->view) : nullptr;
    if (!files) return;
    const std::vector<std::string> paths = qin_text_lines(files);
    text_free(files);
    for (const std::string& path : paths) {
        if (stop_seen(r)) break;
        if (path.empty()) continue;
        HTEXT work = text_newdoc();
        if (!work) break;
        work->filename = strdup(path.c_str());
        HTEXT list = ana_analyse_file(work, ANA_WORDLIST);
        text_free(work);
        if (list) {
            qin_collect_wordlist(r, list);
            text_free(list);
            continue;
        }
        // Still being built in the background.
        if (r->flags & QRQ_THREADED) statmsg_queue(SQ_SET, kBuilding);
        else statmsg_show(kBuilding);
        usleep(300 * 1000);
        win_trace(kSkipped, path.c_str());
    }
}

void qin_collect_dictionary(QINREQ* r, HTEXT t, uint32_t, const char* reading, int64_t length) {
    if (!r || !t || !reading || stop_seen(r)) return;
    const uint32_t opt = cfg_prefs.yximef;
    if ((opt & 0x10) && (opt & 0x20)) return;
    IMEDIC* mainDic = (opt & 0x10) ? nullptr : ime_dic_main();
    IMEDIC* proper = (opt & 0x20) ? nullptr : ime_dic_proper();
    IMEDIC* user = ime_userdic();
    std::vector<IMEDIC*> chain;
    for (int i = 0; i < 8; i++) {
        IMEDIC* d = ime_dic_chain(t, i);
        if (!d) break;
        chain.push_back(d);
    }
    const uint32_t bucket = dic_read_bucket(reading, size_t(length));
    ImeDicRead lock;
    for (IMEDIC* d : chain) {
        const bool system = d == ime_dic_main() || d == ime_dic_proper();
        if (system) {
            if ((d != mainDic && d != proper) || (r->flags & kSearchBits)) continue;
        } else if (d != user) {
            continue;
        }
        if (!d->readbucket || bucket >= DIC_READBUCKETS) continue;
        const uint32_t kind = system ? QIN_KIND_SYSDIC : QIN_KIND_USERDIC;
        char name[16];
        id_name(kind, name);
        auto take = [&](const DICENTRY* e) {
            if (length > 1 && (int64_t(e->readlen) < length || std::memcmp(e->reading + 1, reading + 1, size_t(length - 1)) != 0))
                return true;
            std::string s = std::string("q:") + name;
            if (e->readlen) s += " ruby:" + std::string(e->reading, e->readlen) + " ";
            s += "\t" + std::string(e->word, e->wordlen) + "\r\n";
            text_gotoend(r->list);
            text_addbytes(r->list, s.data(), int64_t(s.size()));
            r->count++;
            if (qin_collect_stop) {
                r->flags |= QRQ_INCOMPLETE;
                return false;
            }
            if (!(r->flags & QRQ_EXPLICIT) && r->count > kDictLimit) {
                r->flags |= QRQ_INCOMPLETE;
                r->cut = kDictLimit;
                return false;
            }
            return true;
        };
        bool go = true;
        if (d->dflags & DD_TEXT) {
            for (auto* e = reinterpret_cast<TDICENTRY*>(d->readbucket[bucket]); e && go; e = e->next)
                if (e->reading) go = take(e);
        } else {
            for (const DICENTRY* e = d->readbucket[bucket]; e && e < d->byreading_end && go; e++) {
                if (!e->reading || dic_read_bucket(e->reading, e->readlen) != bucket) break;
                go = take(e);
            }
        }
        if (!go) break;
    }
}

namespace {

void collect_steps(QINREQ* r) {
    uint32_t sf = 0;
    HTEXT doc = r->text;
    if (!(r->word && *r->word) && !(r->flags & QRQ_NOWORD) && !r->objtype) return;
    const int64_t klen = r->kana ? int64_t(std::strlen(r->kana)) : 0;
    const uint16_t opts = doc ? doc->complopts : 0;
    if (r->listid) scan_history_list(r, r->listid, sf | QSF_ANALYSE);
    if (r->flags & QRQ_PATHFIELD) {
        stop_seen(r);
        qin_collect_history(r, QIN_HIST_FILES);
        qin_collect_history(r, QIN_HIST_FOLDERS);
        list_folder(r);
        return;
    }
    if (r->flags & QRQ_WHOLE) {
        // The C analysis shows its progress message when it runs long under this scan.
        ana_collect_told = 0;
        ana_collect_started = std::max<uint32_t>(1, GetTickCount());
        qin_scan_document(r, doc, sf | QSF_WHOLE);
        ana_collect_started = 0;
        for (uint32_t id = QIN_REF_TYPE1; id <= QIN_REF_TYPE4 && !stop_seen(r); id++) {
            HTEXT ref = qin_ref_text(doc, id);
            if (ref && !same_file(ref, doc)) qin_scan_document(r, ref, sf | QSF_WHOLE);
            if (ref) text_free(ref);
        }
        return;
    }
    if (r->flags & QRQ_HANDBACK) return;
    const bool scan_doc = !(opts & 0x8000);
    if (!(r->flags & QRQ_CLASS) && scan_doc) qin_scan_document(r, doc, QSF_WHOLE);
    if (stop_seen(r)) return;
    const bool composing = r->flags & QRQ_COMPOSING;
    if (composing) {
        if (scan_doc) {
            qin_collect_analysis(r, doc, 1);
            qin_scan_document(r, doc, sf);
        }
        sf |= QSF_ANALYSE;
        if ((r->flags & QRQ_KANA) && !qin_collect_stop && klen) qin_collect_dictionary(r, doc, sf, r->kana, klen);
    } else {
        if (doc && doc->qinmid) sf |= QSF_MIDDLE;
        if (scan_doc) qin_scan_document(r, doc, sf);
        sf |= QSF_ANALYSE;
        if (opts & 0x0080) scan_ref(r, QIN_REF_SPELL, QSK_SPELL, sf | QSF_TEXTAPI, false);
        if (opts & 0x0040) scan_ref(r, QIN_REF_HISTORY, QSK_HIST25362, sf, false);
    }
    for (uint32_t id = QIN_REF_WDIC0; id <= QIN_REF_TYPE4 && !stop_seen(r); id++) {
        HTEXT ref = qin_ref_text(doc, id);
        if (!ref) continue;
        if (!same_file(ref, doc)) {
            qin_scan_document(r, ref, QSF_WHOLE);
            if (composing) qin_collect_analysis(r, ref, 0);
        }
        text_free(ref);
    }
    qin_flush_word_tree(r);
    if (stop_seen(r)) return;
    if (!(opts & 0x0008)) {
        if (r->kind == QIN_REF_TEX) scan_ref(r, QIN_REF_TEX, QSK_SAMPLE, sf, true);
        else if (r->kind == QIN_REF_HTML) scan_ref(r, QIN_REF_HTML, QSK_SAMPLE, sf, true);
    }
    if (!(opts & 0x0800) && !stop_seen(r)) scan_history_list(r, QIN_HIST_IME, sf);
    stop_seen(r);
}

}  // namespace

void qin_collect(QINREQ* r) {
    if (!r || !r->list || (r->flags & QRQ_NOTHING)) return;
    collect_steps(r);
    qin_flush_word_tree(r);
}

void* qin_collect_thread(void* arg) {
    auto* r = static_cast<QINREQ*>(arg);
    if (r && (r->flags & QRQ_THREADED)) thr_set_priority(thr_self(), THR_PRIO_LOWER);
    qin_collect(r);
    if (r && qin_collect_stop) r->flags |= QRQ_INCOMPLETE;
    qin_collect_handover(r);
    return nullptr;
}
