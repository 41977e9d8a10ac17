// Every road from a lower layer up to a higher one, set here at start-up: what base/, text/ and
// host/ reach above themselves goes through these registrations and nowhere else. Each binary
// that links the layers above compiles this file into itself, so the roads are set before main.
#include "base/services.h"
#include "base/trace.h"
#include "host/cloud.h"
#include "host/shell.h"
#include "pdf/pdf.h"
#include "search/re.h"
#include "settings/cfg.h"
#include "ui/statmsg.h"
#include "ui/window.h"

namespace {

int regex_find(const char* pattern, int nocase, const char* s, int64_t n) {
    REGEX* re = re_new(pattern, nocase ? RE_NOCASE : 0, 0, 0);
    if (!re) return 0;
    int64_t len = 0;
    const bool hit = re_search(re, s, n, 0, &len) != nullptr;
    re_free(re);
    return hit ? 1 : 0;
}

struct Roads {
    Roads() {
        // The trace of every layer goes to the window layer's trace text.
        win_trace_set_proc(win_trace_proc);
        // The base layer's services: the host's cloud container and folders, the settings'
        // folders, the window layer's status line, the search's expressions, the PDF state.
        BASESERVICES s = {};
        s.is_cloud_path = mac_is_cloud_path;
        s.cloud_available = mac_cloud_available;
        s.cloud_folder = mac_cloud_folder;
        s.cloud_file_op = mac_cloud_file_op;
        s.cloud_files = icloudGetFiles;
        s.config_folder = cfg_folder_current;
        s.config_in_user_folder = [] { return (cfg_program_flags & CFG_PF_USERCFG) ? 1 : 0; };
        s.doc_folder = cfg_doc_folder;
        s.doc_folder_get = cfg_doc_folder_get;
        s.user_folder = mac_user_folder;
        s.bundle_path = mac_bundle_path;
        s.status_vprintf = statmsg_show_va;
        s.regex_find = regex_find;
        s.pdf_edit_region = pdf_edit_region;
        base_set_services(s);
    }
};
const Roads g_roads;

}  // namespace
