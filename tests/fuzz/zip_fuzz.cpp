// ZIP archives as a downloaded or attached ".zip" file reaches the archive layer: the file
// opened, its entry list read (from the central directory, or by walking the local
// headers), every entry extracted plain and as XML lines, the list rebuilt from the
// bytes, and the directory cut and written again in memory. The first byte picks plain
// or backup archive.
#include "fuzzcommon.h"
#include "html/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    if (size == 0) return 0;
    bool backup = data[0] & 1;
    std::string path = fuzz::file_of("a.zip", data + 1, size - 1);
    HTEXT zip = backup ? zip_open_backup(path.c_str()) : zip_open_file(path.c_str());
    if (!zip) return 0;
    zip_flags(zip);
    HTEXT list = zip_entrylist(zip);
    std::string lines = list ? fuzz::content(list) : std::string();
    HTEXT out = text_new();
    int n = 0;
    for (size_t at = 0; at < lines.size() && n < 100; n++) {
        size_t e = lines.find_first_of("\r\n", at);
        std::string line = lines.substr(at, e == std::string::npos ? std::string::npos : e - at);
        at = e == std::string::npos ? lines.size() : lines.find_first_not_of("\r\n", e);
        if (at == std::string::npos) at = lines.size();
        std::string name = line.substr(0, line.find('\t'));
        if (name.empty() || !zip_select_entry(zip_entrylist(zip), name.c_str())) continue;
        text_empty(out, 0);
        zip_extract(zip, out, 0);
        text_empty(out, 0);
        zip_extract(zip, out, ZX_XMLLINES);
    }
    text_free(out);
    zip_member_list(zip);
    if (data[0] & 2) {
        zip_cut_directory(zip);
        zip_write_directory(zip);
    } else if (zip_drop_directory(zip)) {
        zip_write_directory(zip);
    }
    text_free(zip);
    return 0;
}
