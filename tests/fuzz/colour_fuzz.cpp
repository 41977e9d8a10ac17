// Colouring rules as a colour-rule settings record holds them: the bytes are the record
// (headers, an empty line, one rule line each); its rules are compiled, the keyword codes
// of its words computed, and the compiled list freed.
#include "fuzzcommon.h"
#include "markup/synrule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    HTEXT rec = fuzz::text_of(data, size);
    COLORRULE* r = syn_parse_rules(nullptr, rec);
    text_free(rec);
    syn_rules_free(r);
    std::string s = fuzz::str_of(data, size);
    syn_count_quotes(s.c_str());
    syn_keyword_code(s.c_str(), static_cast<int>(s.size() > 64 ? 64 : s.size()), 1);
    return 0;
}
