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
    VCMD_SBHORZ = 1152609938,
    VCMD_SBVERT = 1153250156,
    VCMD_HEADDATE = 491305219,
    VCMD_QKIME = 29078825,
};

// Settings keys these commands write.
enum : uint32_t {
    VKEY_WRAPRULE = 4542,     // bit 0 wrap at commas and blanks, bit 1 at full stops
    VKEY_COLUMNRULE = 437010,
    VKEY_VERT = 1033580,      // the temporary vertical writing
    VKEY_ZOOM = 1233049,
    VKEY_SYSFLAGS = 504648669,
    VKEY_SEARCHOPTS = 890646,
    VKEY_HSCROLL = 27738368,  // display settings: the horizontal scroll bar
    VKEY_VSCROLL = 27738382,  // display settings: the vertical scroll bar
};

// Runs the command when it is one of this group's: 1 when it was, 0 when the id is none of
// them. The executor's table calls it inside the command bracket.
int vcmd_mode_command(HVIEW v, uint32_t id);

// Display switches of the view these commands flip: they live in the words the menu states
// read (edit/vmenu.cpp), so an item's check mark follows its command.
enum : uint32_t {
    VMODE_OPT_BITS = 0x38,        // tagDIZARO::options1: bits 3, 4 and 5 (15732851, 1053059)
    VMODE_LIST_SHIFT = 2,         // tagDIZARO::listbits: the two-bit setting at bits 2-3 (517944406)
    VMODE_STEP_SHIFT = 14,        // tagDIZARO::hostflags: the two-bit field at bits 14-15 (105628)
    VMODE_BYPARA = 0x80,          // tagDIZARO::typingword: moves go by paragraphs (823637957)
    VMODE_VIEWZOOM = 1u << 14,    // VIEWINFO word VIW_OPTS: the zoom flag (VIEWZM)
};

// The built-in input method's program-wide state byte: bit 0 the method is on. QKIME clears it.
extern uint8_t vcmd_ime_state;
