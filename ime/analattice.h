// The lattice search: the complete splits of one run of the reading buffer into lattice edges,
// grown from both ends, only those with the fewest words kept and scored, and the best written
// out as word segments.
//
// Invariant: a path's front lengths sit at seglen[0, front), its back lengths at
// seglen[back, 32), and nseg counts both; a recorded result lists them in text order.
#pragma once
#include <atomic>
#include <cstdint>

#include "ime/ana.h"

constexpr int ANA_MAXPATH = 32;      // segments of one split
constexpr int ANA_MAXRUN = 100;      // buffer bytes of a run searched
constexpr int ANA_MAXRESULTS = 100;  // results recorded by two-sided steps
constexpr int ANA_MAXBACK = 31;      // longest back edge
constexpr uint32_t ANA_CHECKCALLS = 5000;
constexpr uint32_t ANA_TIMELIMIT = 500;  // ms

struct ANAPATH {
    uint8_t seglen[ANA_MAXPATH];
    uint8_t nseg;
    uint8_t front;  // next free front index
    uint8_t back;   // lowest back index in use; 32 when none
    uint8_t pad[13];
};
static_assert(sizeof(ANAPATH) == 48, "a path is 48 bytes");

struct ANARESULT {
    uint8_t seglen[ANA_MAXPATH];
    uint8_t nseg;
    uint8_t score;  // wraps
    uint8_t bonus;
    uint8_t penalty;
    ANARESULT* next;
};

constexpr uint8_t ANAS_ABORT = 0x01;

struct ANASEARCH {
    ANARESULT* first;
    ANARESULT* last;
    int32_t minseg;
    int32_t nresults;
    uint32_t starttick;
    uint32_t calls;
    uint8_t sflags;  // ANAS_ABORT
    const uint8_t* runstart;
};

// Raised by smart input to stop background work; only threads other than the UI thread obey it.
extern std::atomic<int> ime_background_stop;

// 1 when a complete split was recorded below this call, 0 when none, -1 when abandoned because
// a split grew beyond 32 segments.
int ana_lattice_search(ANACTX* c, const uint8_t* start, const uint8_t* end, const ANAPATH* path, ANASEARCH* st);
// Scores a complete split and appends it to the results.
void ana_path_record(ANACTX* c, const ANAPATH* path, ANASEARCH* st);
// 1 when p is the run start and its source character follows a closing 」 on the same line.
int ana_after_quote(const ANACTX* c, const uint8_t* p, const ANASEARCH* st);
// 1 for the stem readings that earn no stem score.
int ana_stem_exception(const uint8_t* r, int len);
// Writes the trace line of an abandoned search.
void ana_too_complex(int err);
// The value of a numeral run of len source bytes at s (64 bits); false when there is none or it
// does not fit.
bool ana_numeral_value(const char* s, int len, uint64_t* value);
