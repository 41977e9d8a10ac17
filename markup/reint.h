// Inside the expression engine: the compiled object and its program, shared by the
// compiler (re.cpp) and the matcher (rematch.cpp). Nothing else includes this.
#pragma once
#include <cstdint>
#include <vector>

#include "markup/re.h"

namespace reint {

constexpr int kStates = 1024;
constexpr int kTags = 9;  // tables of 9; at most 8 groups exist
constexpr int kMaxGroups = 8;
constexpr int kDepth = 3000;
constexpr uint64_t kBudget = 1000000, kSmallBudget = 100000;

// Values of tree atoms and transitions.
enum : int64_t {
    V_ANY = 0x100001,
    V_NL = 0x100002,
    V_SPACE = 0x100003,
    V_DIGIT = 0x100004,
    V_FWDIGIT = 0x100007,
    V_WORD = 0x10000A,
    V_NWORD = 0x10000B,
    V_NSPACE = 0x10000C,
    V_NDIGIT = 0x10000D,
    V_WBEG = 0x10000E,
    V_WEND = 0x10000F,
    V_WB = 0x100010,
    V_NWB = 0x100011,
    V_BOL = 0x100012,
    V_EOL = 0x100013,
    V_OPEN = 0x101000,
    V_CLOSE = 0x101100,
    V_BACKREF = 0x101200,
    V_EMPTY = -1,
    V_LAEND = -2,
    V_LAENTRY = -100,
};
constexpr uint64_t kClassBit = uint64_t(1) << 63;
// The step back to a repetition's head: V_LOOP - exit, where exit is the state after the
// repetition, taken instead when the body came back without consuming.
constexpr int64_t V_LOOP = -1000;
inline bool is_loop(int64_t v) { return v <= V_LOOP && v > V_LOOP - kStates; }
// A class value is a pointer with bit 63 set: far below the few negative codes.
inline bool is_class(int64_t v) { return v < -0x10000; }

// Option bits.
enum : uint8_t { OPT_SMALL = 0x1, OPT_LAZY = 0x4, OPT_RENUMBER = 0x8 };

struct REARC {
    int next;  // next transition of the same state, -1 at the end
    int target;
    int64_t value;
    int after;  // a lookaround's entry: where its copy goes on once it holds, -1 never closed
    int back = -1;  // a look-behind's entry: most characters its body consumes, -1 no bound
};

// Items of a character class.
enum : uint8_t { CI_RANGE, CI_XRANGE, CI_FOLD, CI_DIGIT, CI_NDIGIT, CI_SPACE, CI_NSPACE, CI_WORD, CI_NWORD, CI_EOL };
struct ClassItem {
    uint8_t kind;
    uint32_t lo, hi;
};
struct ClassProg {
    const char* key = nullptr;  // the class text in the program
    bool neg = false;
    std::vector<ClassItem> items;
};

// Known character starts of one line, so stepping back over a long line stays linear.
struct PrevCache {
    const char* lo = nullptr;
    const char* end = nullptr;
    int bytes = 0;
    const char* line = nullptr;    // line start the checkpoints were stepped from
    const char* clear = nullptr;   // [line, clear) holds no LF
    std::vector<const char*> cps;  // increasing character starts, the first is line
    std::vector<const char*> win;  // every character start of the stretch stepped last
    const char* win_end = nullptr; // the last of them ends here
};

}  // namespace reint

struct REGEX {
    char* pattern = nullptr;
    int pattern_len = 0;
    int nocase = 0;
    int bytes = 0;
    uint32_t flags = 0;
    int word_before = 0;
    int line_start = 0;
    int tag_count = 0;
    int tag_open[reint::kTags] = {};
    int tag_close[reint::kTags] = {};
    int look[reint::kTags] = {};  // 0 group, 2 "(?!", 4 "(?=", 3 "(?<!", 5 "(?<="
    int la_arc[reint::kTags] = {};  // while building: the entry of each lookaround's copy last built
    const char* tag_start[reint::kTags] = {};
    const char* tag_end[reint::kTags] = {};
    char* tag_copy[reint::kTags] = {};
    const char* tag_pos[reint::kTags] = {};
    int64_t tag_len[reint::kTags] = {};
    uint32_t options = 0;
    std::vector<reint::REARC> arcs;
    int head[reint::kStates] = {};
    int tail[reint::kStates] = {};
    int state_count = 0;
    int has_anchor = 0;
    uint8_t opt = 0;
    int number = 0, step = 0;
    char number_format[20] = {};
    std::vector<char*> classes;
    int anchored_match = 0;
    int compiled = 0;  // the program is whole; a search of anything else finds nothing
    // Cost of the last search.
    uint64_t last_steps = 0, last_max = 0;
    int last_guarded = 0;
    reint::PrevCache pc;
    // Per state, the position and run where the current path of a run entered it, so a
    // path that comes back to a state without moving is cut however long its loop.
    std::vector<const char*> act_pos;
    // Per state, the tags (bit t for tag t) whose opening marker enters it and whose body
    // ends in it.
    std::vector<uint16_t> mark_open, mark_close;
    std::vector<uint32_t> act_run;
    uint32_t runs = 0;
    // The atoms one of which must take the first character of any match (first_n 0: no
    // such list), so starts that cannot match are passed over without an attempt.
    int first_n = 0;
    int64_t first_v[16] = {};
    // Bytes every match begins with (lit_n 0: none known), found by their rarest byte first.
    char lit[32] = {};
    int lit_n = 0, lit_rare = 0;
    // Most characters one match takes, -1 when unbounded.
    int64_t most_chars = -1;
    // The atom of a leading greedy "x+" or "x*": where an attempt fails at a start whose
    // character is x, the next start fails too (run_n 0: no such atom).
    int run_n = 0;
    int64_t run_v = 0;
    int64_t run_rest = -1;  // most characters after the repetition, -1 unbounded
    // With "x+": the atoms one of which begins what follows the repetition (0: none sure).
    int rest_first_n = 0;
    int64_t rest_first_v[16] = {};
    // Per byte, whether a character starting with it may begin a match; made on the first
    // long search (fb_made), as it tries every two-byte character.
    uint8_t fb[256] = {};
    int fb_made = 0;
    // The program's classes, read into items once.
    mutable std::vector<reint::ClassProg> class_progs;
};

namespace reint {
void message(const char* text);
// One character of the subject: value in the low 32 bits, byte length above.
uint64_t subject_char(const REGEX* re, const char* p, const char* end);
uint32_t ex_value(const unsigned char* p);
void tags_clear(REGEX* re);
void first_atoms(REGEX* re);
int first_atoms_from(const REGEX* re, int st, int64_t* v);
void behind_bounds(REGEX* re);
// The literal prefix, the length bound and the leading repetition of a compiled program.
void scan_info(REGEX* re);
// Longest path in characters from a state to the end, -1 when unbounded.
int64_t longest_chars(const REGEX* re, int from);
}  // namespace reint
