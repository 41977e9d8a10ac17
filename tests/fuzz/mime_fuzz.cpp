// Received MIME messages: decoded as received and as from the legacy store, encoded again for
// sending; the part navigator with each of its flags from every line; the part information
// of every part header; encoded words line by line.
#include "fuzzcommon.h"
#include "mail/mime.h"
#include "text/textline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    for (uint32_t flags : {0u, 1u}) {
        HTEXT m = fuzz::text_of(data, size);
        mime_decode_message(m, flags);
        mime_encode_message(m);
        text_free(m);
    }
    HTEXT m = fuzz::text_of(data, size);
    for (uint32_t flags : {1u, 2u, 16u, 132u, 136u, 0x84u, 0x08u}) {
        HTEXT list = text_new();
        text_rewind(m);
        for (int guard = 0; guard < 200 && mime_find_boundary(m, list, flags); guard++) {
            if (flags & 0x08) break;
            HTEXT h = mime_part_header(m);
            HTEXT info = text_new();
            mime_part_attachment(h, info, 0);
            mime_part_attachment(h, info, 1);
            mime_boundary_at(m, list);
            text_free(info);
            text_free(h);
            if (!text_linedown(m)) break;
        }
        text_free(list);
    }
    mime_msgkind(m);
    mime_typeid(m);
    text_rewind(m);
    mime_decode_header(m);
    mime_encode_header(m);
    text_free(m);
    return 0;
}
