// The factory paragraph styles.
#include <algorithm>
#include <string>
#include <vector>

#include "base/id.h"
#include "settings/presetfixture.h"
#include "settings/presetpara.h"

using namespace presettest;

namespace {

class PresetParaTest : public PresetTest {};

// The keys of the body lines, in order.
std::vector<uint32_t> body_keys(HTEXT rec) {
    std::vector<uint32_t> keys;
    HTEXT body = rec_getbody(rec);
    std::string b = bytes(body);
    text_free(body);
    for (size_t at = 0; at < b.size();) {
        size_t end = b.find("\r\n", at);
        std::string line = b.substr(at, end - at);
        if (size_t colon = line.find(':'); colon != std::string::npos) keys.push_back(id_pack(line.substr(0, colon).c_str()));
        at = end == std::string::npos ? b.size() : end + 2;
    }
    return keys;
}

TEST_F(PresetParaTest, TheDocumentStyleHasItsSixLevels) {
    Records paras(CFGKIND_PARA);
    ASSERT_EQ(paras.recs.size(), 2u);
    EXPECT_EQ(idstr(msgid(paras.recs[0])), idstr(styletest::std_id(CFGKIND_PARA)));
    EXPECT_TRUE(body_keys(paras.recs[0]).empty());
    HTEXT doc = paras.recs[1];
    EXPECT_EQ(idstr(msgid(doc)), idstr(RECID{2015064612, 561265415, 2189318249, 2248038338}));

    const struct {
        uint32_t key;
        std::string bytes;
    } cases[] = {
        {388670718, "120%"},        {1176297798, "int=2c"},          {1176582954, "2c int=5c"},
        {1175844700, "1.5L frame=0.1L int=1.5L"},                    {721324, "grad"},
        {721325, "shadow=#808080 bold"},                             {207155656, std::to_string(0x48B748)},
        {207172540, std::to_string(0x942F23)},                       {27733569, "4"},
        {1176684368, "(none)"},     {1176297796, "(none)"},          {207161092, std::to_string(0x606060)},
        {142012, "190475910"},      {39057111, "11"},                {567918321, "12"},
        {388665969, "Courier"},     {388665964, "(none)"},
    };
    for (const auto& c : cases) EXPECT_EQ(val(doc, c.key), c.bytes) << c.key;
    // Only level 1 has a frame.
    for (uint32_t n = 2; n <= 4; n++) EXPECT_EQ(val(doc, 1175844699 + n).find("frame="), std::string::npos) << n;

    // Written level by level: level 1 starts with its size and the frame keys follow its
    // colours; level 6's size comes after level 5's outline colour.
    std::vector<uint32_t> keys = body_keys(doc);
    ASSERT_GE(keys.size(), 6u);
    EXPECT_EQ((std::vector<uint32_t>(keys.begin(), keys.begin() + 5)),
              (std::vector<uint32_t>{388670716, 207179452, 207155656, 207161092, 142012}));
    auto at = [&](uint32_t k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    EXPECT_EQ(at(388670721), at(207172544) + 1);
    EXPECT_EQ(keys.back(), 388665969u);
}

}  // namespace
