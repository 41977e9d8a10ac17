// What the snippet modules share among themselves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The decoded form of a resource value: escapes resolved, "${" as the field marker "{" 0x01.
std::string snip_decode(const char* p, size_t n);
// Releases the last-update record of the tag dialog.
void snip_tag_cleanup();
// Replaces the resource by the bytes (tests use a small resource of their own).
void snip_res_use(const char* bytes, size_t n);

// The field marker a decoded "${" becomes.
constexpr char SNIP_FIELD[] = "{\x01";

// Limits of one expansion: deeper nesting, more alias replacements or more built elements
// expand nothing.
constexpr int SNIP_MAXDEPTH = 64;
constexpr int SNIP_MAXALIAS = 100;
constexpr int64_t SNIP_MAXELEMS = 10000;

#include <memory>
#include <string_view>
#include <vector>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct SNIPSCAN;

// A token of the parser; pos and len index the list's own source.
struct SnipTok {
    int kind;
    size_t pos = 0, len = 0;
    int64_t count = 0;                    // "*"
    std::unique_ptr<struct SnipToks> sub;  // group
    SnipTok(int k, size_t p = 0, size_t l = 0) : kind(k), pos(p), len(l) {}
};
struct SnipToks {
    std::string src;  // the parsed bytes, keys replaced
    std::vector<SnipTok> toks;
};

// A program: one line per element, raw text or group (payload of a group: its index in subs).
struct SnipProg {
    std::vector<std::string> lines;
    std::vector<bool> built;  // the line's name and template were filled in
    std::vector<std::unique_ptr<SnipProg>> subs;
};

// Scan mode over [scan->linestart, scan->cursor).
void snip_scan(SNIPSCAN* scan, int flags);
// Build mode; false when nesting, aliases or size exceed the limits.
bool snip_parse_str(std::string_view src, int flags, SnipToks& out);
// Tokens to a program; false when they form none.
bool snip_lines_str(const SnipToks& toks, SnipProg& prog);
// The program's HTML; false when it builds more than the element limit.
bool snip_build_str(HVIEW view, SnipProg& prog, std::string& out);
void snip_number_str(std::string& out, size_t from, int index, int total);
uint32_t snip_context_of(const char* begin, const char* at);
bool snip_alnum(unsigned char c);
int snip_charlen(const char* p, const char* end);
// Attribute text into fields of a program line (flag 1 template, 2 shorthands).
void snip_attrs_str(std::string& line, std::string_view attrs, uint32_t element, int flags);
// A program as a program text (group lines hold their sub-program's handle) and back.
HTEXT snip_program_text(const SnipProg& prog);
bool snip_program_of(HTEXT t, SnipProg& prog, int depth);
