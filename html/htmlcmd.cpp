#include "html/htmlcmd.h"

#include "base/code.h"
#include "html/cssprop.h"
#include "html/doctype.h"
#include "html/htmlconv.h"
#include "html/htmledit.h"
#include "html/snip.h"
#include "html/tagdlg.h"
#include "text/text.h"
#include "view/dizaro.h"

int html_command(HVIEW v, uint32_t id) {
    switch (id) {
    case 43817344: snip_expand(v, nullptr, snip_in_braces(v)); break;
    case 1577397295: case 1577418667: case 1578165163: snip_tag_command(v, id); break;
    case 43815360: case 43833505: case 43834800: case 1577633054: case 1577633056: case 1577646774:
    case 1577775475: case 1578003823: case 1578052814: case 1578052816: case 1578305131:
        html_markup_command(v, id);
        break;
    case 214219096: css_property_dialog(v); break;  // CSSPRP
    case 517377794: html_tag_dialog(v); break;      // HTAGIN
    case 517377512: html_attr_dialog(v); break;     // HTAGAT
    case 517371413: html_table_dialog(v); break;    // HTABLE
    case 492806790: html_smart_enter(v); break;     // HENTER
    case 516404504: html_split_element(v); break;   // HSPLIT
    case 507390924: html_next_cell(v); break;       // HNCELL
    case 490886151: {                               // HDINFO
        // An empty text is a new document: its head comes from the template.
        const bool fresh = v->text && text_len(v->text) == 0;
        html_doc_info_dialog(v, fresh ? 1 | (v->text->code == CODE_JIS ? 0 : 2) : 0);
        break;
    }
    case 969438469: return vcmd_join_paragraph(v);
    default: break;
    }
    return 1;
}
