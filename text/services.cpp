#include "text/services.h"

namespace {
TEXTSERVICES g_svc = {};
}  // namespace

void text_set_services(const TEXTSERVICES& s) {
    auto take = [](auto& into, auto from) {
        if (from) into = from;
    };
    take(g_svc.is_cloud_path, s.is_cloud_path);
    take(g_svc.cloud_available, s.cloud_available);
    take(g_svc.cloud_folder, s.cloud_folder);
    take(g_svc.cloud_file_op, s.cloud_file_op);
    take(g_svc.cloud_files, s.cloud_files);
    take(g_svc.config_folder, s.config_folder);
    take(g_svc.config_in_user_folder, s.config_in_user_folder);
    take(g_svc.doc_folder, s.doc_folder);
    take(g_svc.doc_folder_get, s.doc_folder_get);
    take(g_svc.user_folder, s.user_folder);
    take(g_svc.bundle_path, s.bundle_path);
    take(g_svc.status_vprintf, s.status_vprintf);
    take(g_svc.regex_find, s.regex_find);
    take(g_svc.pdf_edit_region, s.pdf_edit_region);
}

int svc_is_cloud_path(const void* path) { return g_svc.is_cloud_path ? g_svc.is_cloud_path(path) : 0; }
int svc_cloud_available() { return g_svc.cloud_available ? g_svc.cloud_available() : 0; }
HTEXT svc_cloud_folder() { return g_svc.cloud_folder ? g_svc.cloud_folder() : nullptr; }
int svc_cloud_file_op(const void* path, void* data, uint32_t code) {
    return g_svc.cloud_file_op ? g_svc.cloud_file_op(path, data, code) : 0;
}
HTEXT svc_cloud_files(const void* folder) { return g_svc.cloud_files ? g_svc.cloud_files(folder) : nullptr; }
HTEXT svc_config_folder() { return g_svc.config_folder ? g_svc.config_folder() : nullptr; }
int svc_config_in_user_folder() { return g_svc.config_in_user_folder ? g_svc.config_in_user_folder() : 0; }
HTEXT svc_doc_folder() { return g_svc.doc_folder ? g_svc.doc_folder() : nullptr; }
HTEXT svc_doc_folder_get() { return g_svc.doc_folder_get ? g_svc.doc_folder_get() : nullptr; }
HTEXT svc_user_folder(int which) { return g_svc.user_folder ? g_svc.user_folder(which) : nullptr; }
HTEXT svc_bundle_path(const void* name) { return g_svc.bundle_path ? g_svc.bundle_path(name) : nullptr; }

void svc_status_printf(const char* fmt, ...) {
    if (!g_svc.status_vprintf) return;
    va_list ap;
    va_start(ap, fmt);
    g_svc.status_vprintf(fmt, ap);
    va_end(ap);
}

int svc_regex_find(const char* pattern, int nocase, const char* s, int64_t n) {
    return g_svc.regex_find ? g_svc.regex_find(pattern, nocase, s, n) : 0;
}

int svc_pdf_edit_region(HTEXT t, uint64_t* start, uint64_t* end) {
    return g_svc.pdf_edit_region ? g_svc.pdf_edit_region(t, start, end) : 0;
}
