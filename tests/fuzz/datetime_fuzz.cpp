// Dates as mail headers and numeric fields carry them: the parsers over the bytes as they
// are (counted and as a string), then formatting what they read in every form.
#include "base/datetime.h"
#include "text/textdate.h"
#include "fuzzcommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    FILETIME ft = {};
    int32_t bias = size ? static_cast<int8_t>(data[0]) * 15 : 0;
    uint32_t r = time_parsen(reinterpret_cast<const char*>(data), static_cast<int64_t>(size), &ft, bias);
    std::string s = fuzz::str_of(data, size);
    FILETIME ft2 = {};
    time_parse(s.c_str(), &ft2, -540);
    time_parsetext(s.c_str(), &ft2);
    if (r & TMP_DATE) {
        char buf[64];
        static const uint32_t kForms[] = {0, TMF_GMT, TMF_NUMERIC, TMF_LOCAL, TMF_DATEONLY, TMF_GMTDAY, TMF_NUMERIC | TMF_MIDNIGHT};
        for (uint32_t f : kForms) time_format(buf, &ft, f);
        SYSTEMTIME st;
        if (FileTimeToSystemTime(&ft, &st)) time_pack(&st);
        time_tolocaldate(&ft, &st);
        time_startof(&ft, TMS_MONDAY);
    }
    return 0;
}
