// The view commands that switch a view's display modes, change settings of its view style, set
// the zoom or flip program preferences, and then apply the view again. Most are toggles; the
// document's own copy of the changed settings is marked through the title refresh.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Command ids of this group that other parts name.
enum : uint32_t {
    VCMD_PAGEM = 26929777,
    VCMD_DELAYMODE = 43122281,
    VCMD_VIEWZM = 1345636453,
    VCMD_CURSOR = 217535454,
    VCMD_MOVEUNIT = 823637957,
    VCMD_VERT = 1033580,
    VCMD_CRCOM = 5883097,
    VCMD_CRPER = 5899590,
    VCMD_CHARRV = 194906110,
};

// Settings keys these commands write.
enum : uint32_t {
    VKEY_WRAPRULE = 4542,     // bit 0 wrap at commas and blanks, bit 1 at full stops
    VKEY_COLUMNRULE = 437010,
    VKEY_VERT = 1033580,      // the temporary vertical writing
    VKEY_ZOOM = 1233049,
    VKEY_SYSFLAGS = 504648669,
    VKEY_SEARCHOPTS = 890646,
};

// Runs the command when it is one of this group's: 1 when it was, 0 when the id is none of
// them. The executor's table calls it inside the command bracket.
int vcmd_mode_command(HVIEW v, uint32_t id);

// The program-wide switches some of these commands flip (kept for the run; system keys hold them
// across runs).
struct VCMDMODEOPTS {
    uint32_t viewopts;   // bit 9 flipped by 821917634
    uint8_t searchopts;  // bit 7 flipped by 1154281272
};
extern VCMDMODEOPTS vcmd_mode_opts;
