// A legacy mailbox imported into a mail folder: the bytes are the box file; its ".cfg" is the
// first record of the bytes; each record's status value is also parsed on its own.
#include <filesystem>
#include <fstream>

#include "fuzzcommon.h"
#include "base/id.h"
#include "text/rec.h"
#include "mail/mbx.h"
#include "mail/mbximport.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    static const fs::path dir = [] {
        fs::path d = fs::path(fuzz::root()) / "import.mbx";
        fs::create_directories(d);
        RECID id{};
        rec_idnew(&id);
        char buf[64];
        std::ofstream(d / "mbx.cfg", std::ios::binary) << "Message-Id: " << rec_idformat(&id, buf) << "\r\n\r\n";
        return d;
    }();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path src = fs::path(fuzz::root()) / "legacy.mbx";
    std::ofstream(src, std::ios::binary | std::ios::trunc) << bytes;
    std::ofstream(fs::path(fuzz::root()) / "legacy.cfg", std::ios::binary | std::ios::trunc)
        << bytes.substr(0, bytes.find("\x08<mh>", 1));
    std::ofstream(dir / "folder.cfg", std::ios::binary | std::ios::trunc) << "";
    LEGACYSTAT st;
    mbx_legacy_status(bytes.c_str(), int(std::min<size_t>(bytes.size(), 34)), &st);
    HTEXT m = mbx_new_windowless();
    if (m && mbx_open(m, dir.c_str())) {
        mbx_wait_loaded(m);
        mbx_import_file(m, src.c_str());
    }
    text_free(m);
    // The folder starts empty again for the next input.
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "mbx.cfg") fs::remove_all(e.path());
    return 0;
}
