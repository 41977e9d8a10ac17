#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "html/deflate.h"
#include "tests/html/ziptest.h"
#include "ui/msgbox.h"

using namespace ziptest;

namespace {

class DeflateTest : public TempDirTest {
protected:
    HTEXT obj = nullptr;
    std::vector<std::string> boxes;
    void SetUp() override {
        TempDirTest::SetUp();
        obj = deflate_new();
        msgbox_capture(&boxes);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        text_free(obj);
        TempDirTest::TearDown();
    }
    // Inflated by Python; the exit status says whether it also read as a zlib stream.
    Result python_inflate(const std::string& raw, std::string* out) {
        write_file(dir / "raw", raw);
        Result r = sh(oracle() + "inflate " + q(dir / "raw") + " " + q(dir / "out"));
        *out = read_file(dir / "out");
        return r;
    }
};

TEST_F(DeflateTest, PythonInflatesWhatItDeflates) {
    if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
    ASSERT_NE(obj, nullptr);
    // Around the piece size, and several pieces of half text, half noise; one object for all.
    for (size_t n : {size_t{1}, size_t{262143}, size_t{262144}, size_t{262145}, size_t{5} << 20}) {
        std::string in = random_bytes(n, static_cast<uint32_t>(n));
        for (size_t i = 0; i < n / 2; i++) in[i] = "deflate "[i % 8];
        HTEXT src = text_of(in);
        HTEXT packed = deflate_text(obj, src);
        ASSERT_NE(packed, nullptr) << n;
        std::string raw = content(packed), back;
        EXPECT_EQ(python_inflate(raw, &back).rc, 0) << n << ": no raw stream, or one with a zlib header";
        EXPECT_TRUE(back == in) << n;
        HTEXT again = inflate_text(obj, packed);
        ASSERT_NE(again, nullptr) << n;
        EXPECT_TRUE(content(again) == in) << n;
        text_free(again);
        text_free(packed);
        text_free(src);
    }
    // A string source, and the empty one: the empty result without a deflate call.
    HTEXT s = deflate_text(obj, "abcabcabcabc");
    ASSERT_NE(s, nullptr);
    std::string back;
    EXPECT_EQ(python_inflate(content(s), &back).rc, 0);
    EXPECT_EQ(back, "abcabcabcabc");
    text_free(s);
    HTEXT e = deflate_text(obj, "");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(text_len(e), 0);
    text_free(e);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DeflateTest, InflatesPythonsRawDeflate) {
    if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
    std::string in;
    for (int i = 0; i < 60000; i++) in += "line " + std::to_string(i * 7 % 1000) + "\r\n";
    in += random_bytes(300000, 5);
    write_file(dir / "in", in);
    ASSERT_EQ(sh(oracle() + "deflate " + q(dir / "in") + " " + q(dir / "z")).rc, 0);
    HTEXT packed = text_of(read_file(dir / "z"));
    HTEXT out = inflate_text(obj, packed);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(content(out) == in);
    EXPECT_EQ(out->recsize, 0u);  // a plain work text
    text_free(out);
    text_free(packed);
}

TEST_F(DeflateTest, DamagedStreamsGiveNullAndZlibsResult) {
    std::string in = random_bytes(100000, 1) + std::string(100000, 'a');
    HTEXT src = text_of(in);
    HTEXT packed = deflate_text(obj, src);
    ASSERT_NE(packed, nullptr);
    std::string raw = content(packed);
    struct Case {
        std::string bytes;
        const char* box;
    } cases[] = {
        {raw.substr(0, raw.size() - 1), "-5"},  // truncated: no progress once the input is used up
        {raw.substr(0, raw.size() / 2), "-5"},
        {"", "-5"},
        {std::string("\xff\xff\xff\xff", 4), "-3"},  // no valid block type
    };
    for (const Case& c : cases) {
        boxes.clear();
        HTEXT t = text_of(c.bytes);
        EXPECT_EQ(inflate_text(obj, t), nullptr) << c.bytes.size();
        ASSERT_EQ(boxes.size(), 1u) << c.bytes.size();
        EXPECT_EQ(boxes[0], c.box);
        text_free(t);
    }
    // The object is reset, not broken, by a failure.
    boxes.clear();
    HTEXT ok = inflate_text(obj, packed);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(content(ok) == in);
    text_free(ok);
    EXPECT_TRUE(boxes.empty());
    text_free(packed);
    text_free(src);
}

TEST_F(DeflateTest, InflateStopsAtItsLimit) {
    std::string in(3000000, 'z');
    HTEXT packed = deflate_bytes(obj, in.data(), static_cast<int64_t>(in.size()));
    ASSERT_NE(packed, nullptr);
    std::string raw = content(packed);
    EXPECT_LT(raw.size(), size_t{10000});
    auto inflate_to = [&](int64_t limit) {
        boxes.clear();
        HTEXT t = inflate_bytes(obj, raw.data(), static_cast<int64_t>(raw.size()), limit);
        int64_t n = t ? text_len(t) : -1;
        text_free(t);
        return n;
    };
    EXPECT_EQ(inflate_to(3000000), 3000000);
    EXPECT_EQ(inflate_to(3000001), 3000000);  // a stated size only bounds the output
    EXPECT_EQ(inflate_to(-1), 3000000);
    EXPECT_EQ(inflate_to(2999999), -1);
    EXPECT_EQ(boxes, std::vector<std::string>{"-5"});
    EXPECT_EQ(inflate_to(0), -1);
    text_free(packed);
    // Neither a deflate object nor a negative count.
    HTEXT plain = text_new();
    EXPECT_EQ(deflate_text(plain, "x"), nullptr);
    EXPECT_EQ(inflate_bytes(obj, "x", -1, -1), nullptr);
    text_free(plain);
}

TEST_F(DeflateTest, MatchesZlibsOwnRawDeflate) {
    // The default level, method 8, window bits -15 and memory level 8: zlib's own call with
    // these gives the same bytes, so the stream is one, however many pieces it came in.
    std::string in;
    for (int64_t i = 0; i < 200000; i++) in += static_cast<char>("abcdefgh"[(i * i) % 8]);
    in += random_bytes(400000, 3);
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string want(deflateBound(&z, in.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(want.data());
    z.avail_out = static_cast<uInt>(want.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    want.resize(z.total_out);
    deflateEnd(&z);
    HTEXT src = text_of(in);
    HTEXT packed = deflate_text(obj, src);
    ASSERT_NE(packed, nullptr);
    EXPECT_TRUE(content(packed) == want);
    text_free(packed);
    text_free(src);
}

}  // namespace
