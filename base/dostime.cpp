#include "base/dostime.h"

#include "base/datetime.h"

namespace {
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;  // the 7 bits of the year field
}  // namespace

int dos_to_filetime(uint16_t dosdate, uint16_t dostime, FILETIME* ft) {
    if (!ft) return 0;
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(kFirstYear + (dosdate >> 9));
    st.wMonth = (dosdate >> 5) & 0x0F;
    st.wDay = dosdate & 0x1F;
    st.wHour = dostime >> 11;
    st.wMinute = (dostime >> 5) & 0x3F;
    st.wSecond = static_cast<uint16_t>((dostime & 0x1F) * 2);
    if (st.wYear > kLastYear) return 0;
    return SystemTimeToFileTime(&st, ft);
}

int filetime_to_dos(const FILETIME* ft, uint16_t* dosdate, uint16_t* dostime) {
    SYSTEMTIME st{};
    if (!ft || !FileTimeToSystemTime(ft, &st) || st.wYear < kFirstYear || st.wYear > kLastYear) return 0;
    if (dosdate) *dosdate = static_cast<uint16_t>(st.wDay + st.wMonth * 32 + (st.wYear - kFirstYear) * 512);
    if (dostime) *dostime = static_cast<uint16_t>(st.wSecond / 2 + st.wMinute * 32 + st.wHour * 2048);
    return 1;
}
