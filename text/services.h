// What the text layer's records, paths and files ask of the layers above it: the cloud
// container, the configuration and document folders, the platform's folders and resources,
// the status line, regular expressions and the PDF state. The layer that provides each sets
// it once at start-up, before any thread but the first exists; until then (and in the text
// layer's own tests) every call gives the safe answer written beside it.
#pragma once
#include <cstdarg>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Operation codes of the cloud file operation (packed identifiers).
enum : uint32_t {
    CLOUD_READ = 0,            // the file's content inserted at the data text's cursor
    CLOUD_SAVE = 888557,       // the data text's whole content written as the file
    CLOUD_DELETE = 250829861,  // the file or folder with its contents (any path)
    CLOUD_TIME = 945257,       // the modification time from a FILETIME
    CLOUD_EXIST = 9530192,
    CLOUD_NEWFOLDER = 856005844,  // with its missing parents
};

// The folders of the platform, without trailing separator.
enum : int {
    MAC_FOLDER_HOME = 0,
    MAC_FOLDER_SUPPORT = 1,  // the per-user support folder that holds the configuration folder
    MAC_FOLDER_DOCUMENTS = 2,
    MAC_FOLDER_DESKTOP = 3,
};

struct TEXTSERVICES {
    int (*is_cloud_path)(const void* path);                         // 0: no path is a cloud path
    int (*cloud_available)();                                       // 0: not signed in
    HTEXT (*cloud_folder)();                                        // null
    int (*cloud_file_op)(const void* path, void* data, uint32_t code);  // 0: failed
    HTEXT (*cloud_files)(const void* folder);                       // null: cannot be listed
    HTEXT (*config_folder)();                                       // null: none yet
    int (*config_in_user_folder)();                                 // 0
    HTEXT (*doc_folder)();                                          // null
    HTEXT (*doc_folder_get)();                                      // null
    HTEXT (*user_folder)(int which);                                // null
    HTEXT (*bundle_path)(const void* name);                         // null: no such resource
    void (*status_vprintf)(const char* fmt, va_list ap);            // nothing shown
    // 1 when the expression (case folded for ASCII letters with nocase) is found in [s, s + n);
    // 0 when it is not or does not compile.
    int (*regex_find)(const char* pattern, int nocase, const char* s, int64_t n);  // 0
    int (*pdf_edit_region)(HTEXT t, uint64_t* start, uint64_t* end);  // 0: no editable region
};

// Takes the services whose entries are set; a null entry keeps the safe answer.
void text_set_services(const TEXTSERVICES& s);

// The calls base makes, each the registered service or its safe answer.
int svc_is_cloud_path(const void* path);
int svc_cloud_available();
HTEXT svc_cloud_folder();
int svc_cloud_file_op(const void* path, void* data, uint32_t code);
HTEXT svc_cloud_files(const void* folder);
HTEXT svc_config_folder();
int svc_config_in_user_folder();
HTEXT svc_doc_folder();
HTEXT svc_doc_folder_get();
HTEXT svc_user_folder(int which);
HTEXT svc_bundle_path(const void* name);
void svc_status_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int svc_regex_find(const char* pattern, int nocase, const char* s, int64_t n);
int svc_pdf_edit_region(HTEXT t, uint64_t* start, uint64_t* end);
