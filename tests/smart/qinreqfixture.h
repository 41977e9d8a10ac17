// Completion requests made by hand for the collector and the scanner: documents with the input
// method's analysis on demand (and no text type assigned behind the test's back), and requests
// over them, all freed at the end.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "host/msg.h"
#include "ime/ime.h"
#include "smart/qinfile.h"
#include "smart/qinreq.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"

class QinReqTest : public TempConfigTest {
protected:
    std::vector<HTEXT> docs;
    std::vector<QINREQ*> reqs;

    void SetUp() override {
        TempConfigTest::SetUp();
        ime_module_init();
        qin_collect_stop = 0;
    }
    void TearDown() override {
        for (QINREQ* r : reqs) qin_req_free(r);
        for (HTEXT t : docs) text_free(t);
        qin_collect_stop = 0;
        qin_file_cache_clear();  // the reference texts a collection loaded
        TempConfigTest::TearDown();
    }
    HTEXT doc(const std::string& bytes) {
        HTEXT t = text_newdoc();
        text_addbytes(t, bytes.data(), int64_t(bytes.size()));
        t->ltattr = 1;
        t->notypeauto = 1;
        text_linetabinit(t);
        docs.push_back(t);
        return t;
    }
    QINREQ* req(HTEXT t, const std::string& word, uint32_t flags = QRQ_EXPLICIT) {
        auto* r = static_cast<QINREQ*>(std::calloc(1, sizeof(QINREQ)));
        r->list = text_new();
        text_linetabinit(r->list);
        r->text = t ? text_addref(t) : nullptr;
        r->word = strdup(word.c_str());
        r->wordlen = word.size();
        r->flags = flags;
        r->started = GetTickCount();
        reqs.push_back(r);
        return r;
    }
};
