// Heading-style settings and menu icon attributes as the settings and menu files hold them: the
// bytes are a size setting, a spacing measure with its "frame=" and "int=" parts, and an icon
// attribute, read into a style and an icon number.
#include "draw/drawhead.h"
#include "draw/headstyle.h"
#include "fuzzcommon.h"
#include "view/headstyles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    std::string s = fuzz::str_of(data, size);
    HEADSTYLE hs{};
    head_style_size(&hs, s.c_str());
    head_style_space(nullptr, &hs.side[HSIDE_TOP], s.c_str());
    uint32_t set = 424346;
    draw_parse_bullet(s.c_str(), &set);
    int32_t above = 0, below = 0;
    draw_head_spacing(&hs, &above, &below);
    return 0;
}
