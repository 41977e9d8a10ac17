// The factory of the subsystems' object kinds, which the text core's tobj_create asks for
// every kind it does not make itself.
#include "frame/tobjkind.h"

#include "frame/frame.h"
#include "frame/progroads.h"
#include "html/html.h"
#include "html/zip.h"
#include "ime/spell.h"
#include "mail/addr.h"
#include "mail/addrbook.h"
#include "mail/mbx.h"
#include "mail/special.h"
#include "mail/webitem.h"
#include "pdf/pdfdev.h"
#include "search/compare.h"
#include "search/grepobj.h"
#include "search/replace.h"
#include "settings/cfgset.h"
#include "text/tobj.h"
#include "ui/autosave.h"

namespace {

struct KINDROW {
    uint32_t kind;
    HTEXT (*make)();
};

constexpr KINDROW kKinds[] = {
    {TK_COMPARE, cmp_new},
    {TK_MAILBOX, mbx_new},
    {TK_PDF, pdf_device_create},
    {TK_SETTINGS, [] { return cfg_set_open(0); }},
    {TK_HTML, html_obj_new},
    {TK_ZIP, zip_new},
    {TK_GREP, grep_obj_new},
    {TK_FRAME, frame_obj_new},
    {TK_FILER, addr_obj_new},
    {TK_EDTOOLS, autosave_obj_new},
    {TK_ASAVEMBX, mbx_asave_create},
    {TK_PROGRAM, [] { return prog_roads.new_object ? prog_roads.new_object() : nullptr; }},
    {TK_FILERTRASH, filer_obj_new},
    {TK_FILER2, msgtext_obj_new},
    {TK_TRASH, trash_open},
    {TK_MIME, addrlist_new},
    {TK_MAILBOX1, mbx_new_windowless},
    {TK_SEARCHCOND, search_script_new},
    {TK_PROOF, proof_spell_new},
    {WEB_KIND, webitem_new},
};

}  // namespace

HTEXT frame_make_object(uint32_t kind) {
    for (const KINDROW& k : kKinds)
        if (k.kind == kind) return k.make();
    return nullptr;
}
