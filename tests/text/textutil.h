// Helpers shared by the text tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "base/chr.h"
#include "text/text.h"

// The content of a text, read past the gap without moving it.
inline std::string tcontent(HTEXT t) {
    std::string s;
    if (!t || !t->buf) return s;
    s.append(t->buf, t->gapstart);
    s.append(t->buf + t->gapend, t->buffsize - t->gapend);
    return s;
}

// The gap lies inside the buffer and the cursor outside the gap.
inline ::testing::AssertionResult gap_sound(HTEXT t) {
    if (t->gapstart > t->gapend || t->gapend > t->buffsize)
        return ::testing::AssertionFailure() << "gap " << t->gapstart << "-" << t->gapend << " size " << t->buffsize;
    if (t->cur > t->buffsize) return ::testing::AssertionFailure() << "cursor " << t->cur << " past the buffer";
    bool ingap = t->cur >= t->gapstart && t->cur < t->gapend;
    if (ingap && !(t->cur == t->gapstart && t->gapend == t->buffsize))
        return ::testing::AssertionFailure() << "cursor " << t->cur << " inside gap " << t->gapstart << "-" << t->gapend;
    return ::testing::AssertionSuccess();
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};
