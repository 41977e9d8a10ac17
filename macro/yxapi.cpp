#include "html/html.h"
#include "html/htmlconv.h"
#include "macro/yxapi.h"

// The trace functions carry a format attribute, which a function type as template argument drops.
#pragma GCC diagnostic ignored "-Wignored-attributes"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/code.h"
#include "base/codeb64.h"
#include "base/codeconv.h"
#include "base/codedetect.h"
#include "base/datetime.h"
#include "base/fileutil.h"
#include "base/hist.h"
#include "base/id.h"
#include "base/inert.h"
#include "base/keytab.h"
#include "base/mem.h"
#include "base/path.h"
#include "base/rec.h"
#include "base/recattr.h"
#include "base/recfield.h"
#include "base/str.h"
#include "base/strfield.h"
#include "base/winfile.h"
#include "base/wstr.h"
#include "edit/vsave.h"
#include "macro/rt.h"
#include "mail/md5.h"
#include "mail/opendlg.h"
#include "mail/special.h"
#include "mail/mime.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/clip.h"
#include "edit/filter.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/vcmddo.h"
#include "edit/vcmdexec.h"
#include "edit/viewinfo.h"
#include "edit/viewstr.h"
#include "edit/vload.h"
#include "edit/zenkaku.h"
#include "frame/app.h"
#include "frame/appcmd.h"
#include "frame/apptarget.h"
#include "frame/frame.h"
#include "frame/board.h"
#include "frame/editframe.h"
#include "frame/frameopen.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/panel.h"
#include "host/thr.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "macro/prog.h"
#include "pdf/printset.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "markup/tagnote.h"
#include "markup/tagopt.h"
#include "markup/tagrec.h"
#include "settings/cfg.h"
#include "settings/cfgres.h"
#include "settings/cfgstate.h"
#include "settings/winpos.h"
#include "search/cond.h"
#include "search/headblock.h"
#include "search/heading.h"
#include "search/replace.h"
#include "text/format.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/save.h"
#include "text/search.h"
#include "text/sort.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "text/tobjseam.h"
#include "text/tobjwin.h"
#include "text/undo.h"
#include "text/word.h"
#include "text/stylecount.h"
#include "ui/cliphist.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/framenew.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/prop.h"
#include "ui/proplist.h"
#include "ui/statmsg.h"
#include "ui/tab.h"
#include "ui/tip.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "ui/propdlg.h"
#include "view/fold.h"
#include "view/menu.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewnotify.h"
#include "view/viewutil.h"
#include "view/viewwnd.h"
#include "ime/proof.h"

// The adapters: one per function, made from its signature. Integers and pointers pass as
// the slot's bits; a double parameter reads the double its slot points to, and a double
// result is handed back as a pointer to a per-thread double.
namespace {

template <typename T> T arg(uint64_t v) {
    if constexpr (std::is_pointer_v<T>) return reinterpret_cast<T>(static_cast<uintptr_t>(v));
    else if constexpr (std::is_same_v<T, bool>) return v != 0;
    else if constexpr (std::is_floating_point_v<T>) {
        double d = 0;
        if (v) memcpy(&d, reinterpret_cast<const void*>(static_cast<uintptr_t>(v)), sizeof d);
        return T(d);
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) return static_cast<T>(v);
    else { static_assert(std::is_pointer_v<T>, "argument type"); return T(); }
}
template <typename R> int64_t result(R r) {
    if constexpr (std::is_pointer_v<R>) return static_cast<int64_t>(reinterpret_cast<uintptr_t>(r));
    else if constexpr (std::is_floating_point_v<R>) {
        thread_local double d; d = double(r);
        return static_cast<int64_t>(reinterpret_cast<uintptr_t>(&d));
    } else if constexpr (std::is_enum_v<R> || std::is_integral_v<R>) return static_cast<int64_t>(r);
    else { static_assert(std::is_pointer_v<R>, "result type"); return 0; }
}
template <typename Sig, Sig F> struct Adapter;
template <typename R, typename... A, R (*F)(A...)> struct Adapter<R (*)(A...), F> {
    template <size_t... I> static int64_t go(const uint64_t* s, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) { F(arg<A>(s[I])...); return 0; }
        else return result<R>(F(arg<A>(s[I])...));
    }
    static int64_t call(const uint64_t* a, int n) {
        uint64_t s[sizeof...(A) + 1] = {};
        for (int i = 0; i < n && i < int(sizeof...(A)); i++) s[i] = a[i];
        return go(s, std::index_sequence_for<A...>{});
    }
};
// Variadic functions get every remaining slot as a 64-bit value.
template <typename R, typename... A, R (*F)(A..., ...)> struct Adapter<R (*)(A..., ...), F> {
    template <size_t... I, size_t... J>
    static int64_t go(const uint64_t* s, std::index_sequence<I...>, std::index_sequence<J...>) {
        if constexpr (std::is_void_v<R>) { F(arg<A>(s[I])..., s[sizeof...(A) + J]...); return 0; }
        else return result<R>(F(arg<A>(s[I])..., s[sizeof...(A) + J]...));
    }
    static int64_t call(const uint64_t* a, int n) {
        uint64_t s[14 + sizeof...(A)] = {};
        for (int i = 0; i < n && i < 14; i++) s[i] = a[i];
        return go(s, std::index_sequence_for<A...>{}, std::make_index_sequence<14 - sizeof...(A)>{});
    }
};
}  // namespace

#define API(f) (&Adapter<decltype(&f), &f>::call)

namespace {

struct SLOT {
    uint16_t number;
    VMAPIFN fn;
};

constexpr SLOT YX[] = {
    {1, API(text_newdoc)},
    {2, API(text_free)},
    {3, API(text_dup)},
    {4, API(text_newstr)},
    {5, API(text_newfield)},
    {6, API(text_addref)},
    {7, API(tobj_create)},
    {9, API(text_loadfile)},
    {10, API(text_load)},
    {11, API(text_saveas)},
    {12, API(text_save)},
    {13, API(text_saveifdirty)},
    {14, API(text_updfiletime)},
    {15, API(prog_load_cfg)},
    {16, API(tobj_newtool)},
    {17, API(tobj_addhook)},
    {18, API(tobj_newdialog)},
    {20, API(text_setrecsize)},
    {21, API(text_reset)},
    {22, API(text_linetabinit)},
    {23, API(text_movegap)},
    {24, API(text_gaptocur)},
    {25, API(text_assign)},
    {27, API(tobj_newtooltab)},
    {28, API(tobj_newtoolopen)},
    {30, API(text_ishandle)},
    {31, API(text_isbinary)},
    {32, API(html_is_generated)},
    {35, API(text_len)},
    {36, API(text_cstr)},
    {38, API(text_linecount)},
    {39, API(text_lineoffset)},
    {40, API(code_detect)},
    {41, API(clip_copy_text)},
    {42, API(undo_enable)},
    {43, API(undo_disable)},
    {44, API(mime_attach_chosen)},
    {45, API(clip_get_text)},
    {46, API(outline_heading_cur)},
    {47, API(style_text_type)},
    {48, API(undo_has)},
    {49, API(tobj_setmacroproc)},
    {50, API(text_insstr)},
    {51, API(text_inswstr)},
    {52, API(text_insnl)},
    {54, API(text_insfield)},
    {55, API(text_inschar)},
    {56, API(text_insbytes)},
    {57, API(text_inspart)},
    {58, API(text_instext)},
    {59, API(text_insf)},
    {60, API(text_addstr)},
    {61, API(text_addwstr)},
    {62, API(text_addnl)},
    {63, API(text_endline)},
    {64, API(text_addfield)},
    {65, API(text_addchar)},
    {66, API(text_addbytes)},
    {67, API(text_addpart)},
    {68, API(text_addtext)},
    {69, API(text_printf)},
    {70, API(text_delete)},
    {71, API(text_delchar)},
    {72, API(text_delword)},
    {73, API(text_delfield)},
    {74, API(text_delline)},
    {75, API(text_deleol)},
    {76, API(text_delrange)},
    {77, API(text_clear)},
    {78, API(text_deltoend)},
    {79, API(str_deletefield)},
    {80, API(str_clearfield)},
    {81, API(str_cutfields)},
    {82, API(text_clearall)},
    {83, API(text_reload)},
    {84, API(text_dellines)},
    {85, API(tobj_defproc)},
    {86, API(text_detect_eol)},
    {87, API(frame_conv_newlines)},
    {90, API(text_setstr)},
    {92, API(text_rewindbody)},
    {95, API(text_delrecs)},
    {96, API(text_physpos)},
    {97, API(text_physptr)},
    {98, API(text_logpos)},
    {99, API(text_notinside)},
    {100, API(text_topptr)},
    {101, API(text_nextlineptr)},
    {102, API(text_prevlineptr)},
    {103, API(text_eolptr)},
    {104, API(text_lineptrn)},
    {105, API(text_isnlptr)},
    {106, API(text_isendptr)},
    {107, API(text_curptr)},
    {108, API(text_lineptr)},
    {109, API(text_contigptr)},
    {110, API(str_textfield)},
    {111, API(text_ptrlog)},
    {112, API(text_posptr)},
    {113, API(text_chrclass)},
    {114, API(text_chrlen)},
    {115, API(text_prevchrptr)},
    {116, API(text_chrcode)},
    {117, API(text_bol)},
    {118, API(text_nextchrptr)},
    {119, API(text_bolptr)},
    {120, API(text_getcur)},
    {121, API(text_curlinelen)},
    {122, API(text_nextlinelog)},
    {123, API(text_curline)},
    {124, API(text_curchr)},
    {125, API(text_getword)},
    {126, API(text_isnlcur)},
    {127, API(text_iseof)},
    {128, API(text_isbol)},
    {129, API(text_linenum)},
    {130, API(text_rewind)},
    {131, API(text_gotoend)},
    {132, API(text_setcur)},
    {133, API(text_setcurptr)},
    {134, API(text_gotoline)},
    {135, API(text_gotobol)},
    {136, API(text_gotoeol)},
    {137, API(text_linedown)},
    {138, API(text_lineup)},
    {139, API(str_gotofield)},
    {140, API(str_skipfield)},
    {141, API(text_skip)},
    {142, API(text_nextchar)},
    {143, API(text_wordnext)},
    {144, API(text_back)},
    {145, API(text_prevchar)},
    {146, API(text_chralignc)},
    {147, API(text_istop)},
    {148, API(text_isbolptr)},
    {149, API(text_getwordx)},
    {150, API(code_textdecode)},
    {151, API(code_textencode)},
    {152, API(code_qpdecodetext)},
    {153, API(code_hexescdecode)},
    {154, API(code_base64decodetext)},
    {155, API(text_sortall)},
    {156, API(text_sortfields)},
    {157, API(text_sortprops)},
    {160, API(text_newf)},
    {162, API(view_text_freeze)},
    {163, API(view_lock_redraw)},
    {166, API(tobj_command)},
    {167, API(tobj_query)},
    {168, API(view_text_bulk)},
    {169, API(text_eolpos)},
    {170, API(text_find)},
    {171, API(text_search)},
    {172, API(text_searchline)},
    {173, API(text_patnew)},
    {174, API(text_patfree)},
    {175, API(text_endptr)},
    {178, API(text_prevlinelog)},
    {182, API(html_from_tagged)},
    {183, API(html_convert)},
    {184, API(proof_run)},
    {185, API(outline_set_level)},
    {186, API(vcmd_open_file)},
    {187, API(outline_heading_at)},
    {200, API(win_trace)},
    {201, API(statmsg_printf)},
    {202, API(msgbox_ok)},
    {203, API(msgbox_yesno)},
    {204, API(frame_show_modal)},
    {206, API(tip_printf)},
    {207, API(win_trace_show)},
    {208, API(prop_dialog)},
    {209, API(frame_show_front)},
    {210, API(dlg_new)},
    {212, API(frame_new_main)},
    {213, API(dlg_new_pane)},
    {214, API(tab_new)},
    {215, API(frame_cmd_views)},
    {216, API(dlg_show)},
    {217, API(mac_run_modal)},
    {218, API(dlg_run)},
    {220, API(dlg_add_okcancel)},
    {221, API(dlg_add_okcancel_wide)},
    {222, API(dlg_input)},
    {223, API(view_create)},
    {224, API(view_destroy)},
    {225, API(msgbox_yesno_no)},
    {226, API(style_view_settings)},
    {227, API(caret_offset)},
    {229, API(vcmd_send)},
    {230, API(rec_setint)},
    {231, API(rec_setidval)},
    {232, API(rec_settext)},
    {233, API(rec_setraw)},
    {234, API(rec_sethtext)},
    {235, API(rec_setptr)},
    {236, API(rec_setf)},
    {237, API(rec_setrecid)},
    {238, API(rec_setrawnew)},
    {239, API(rec_setintnew)},
    {240, API(rec_getint)},
    {241, API(rec_getidval)},
    {242, API(cfg_save_winpos)},
    {243, API(cfg_load_winpos)},
    {244, API(rec_gettext)},
    {245, API(rec_getdup)},
    {246, API(rec_getwstr)},
    {247, API(rec_gethtext)},
    {248, API(rec_getptr)},
    {249, API(rec_getnewtext)},
    {250, API(rec_getrecid)},
    {251, API(rec_has)},
    {252, API(rec_copy)},
    {253, API(rec_delete)},
    {262, API(str_ncmptext)},
    {263, API(str_icmptext)},
    {264, API(str_nicmptext)},
    {265, API(str_startword)},
    {266, API(str_istartword)},
    {267, API(str_istartwordn)},
    {273, API(str_itoa)},
    {274, API(text_linedup)},
    {275, API(str_dupn)},
    {276, API(code_wtombdup)},
    {277, API(code_wtombdupn)},
    {278, API(wstr_dup)},
    {279, API(lstrlenW)},
    {280, API(code_mbtowdup)},
    {281, API(code_mbtowdupn)},
    {284, API(str_pbrk)},
    {286, API(str_sprintf)},
    {288, API(str_copyn)},
    {289, API(wstr_cpy)},
    {290, API(text_line)},
    {291, API(text_lineptr_cur)},
    {292, API(text_linedupw)},
    {293, API(wstr_cpyn)},
    {298, API(str_modf)},
    {299, API(str_atof)},
    {300, API(text_fieldptr)},
    {301, API(text_fielddup)},
    {302, API(text_fieldw)},
    {303, API(str_len)},
    {304, API(str_replacetext)},
    {305, API(str_fieldend)},
    {306, API(str_findchr)},
    {307, API(str_findany)},
    {308, API(str_findstr)},
    {309, API(str_findistr)},
    {310, API(text_cmp)},
    {311, API(text_cmpi)},
    {312, API(str_field)},
    {313, API(str_fielddup)},
    {314, API(str_setfield)},
    {315, API(str_fieldindex)},
    {316, API(id_ofstr)},
    {317, API(str_tagvalue)},
    {318, API(str_atoi)},
    {333, API(str_atol36)},
    {334, API(str_atol36n)},
    {335, API(str_atoi36n)},
    {336, API(str_atol)},
    {338, API(id_oftext)},
    {340, API(path_filename)},
    {341, API(path_ext)},
    {342, API(path_is_absolute)},
    {343, API(path_ext_is)},
    {344, API(path_compare)},
    {345, API(path_set_root)},
    {346, API(path_join)},
    {347, API(path_join_copy)},
    {348, API(path_set_ext)},
    {349, API(path_end_sep)},
    {350, API(path_parent)},
    {351, API(path_normalize)},
    {352, API(path_relative)},
    {353, API(path_to_native)},
    {357, API(text_codeclass)},
    {359, API(chr_to_zenkaku)},
    {360, API(file_is_dir)},
    {361, API(file_stat)},
    {362, API(file_find_first)},
    {363, API(file_find_next)},
    {364, API(file_find_close)},
    {365, API(file_find_dots)},
    {367, API(id_ofcommand)},
    {370, API(time_iszero)},
    {371, API(time_adddays)},
    {372, API(time_addday)},
    {373, API(time_subday)},
    {374, API(time_addhour)},
    {375, API(time_add)},
    {376, API(time_sub)},
    {377, API(time_hours)},
    {378, API(time_days)},
    {379, API(time_minutes)},
    {380, API(time_seconds)},
    {381, API(time_parsetext)},
    {382, API(time_packtime)},
    {384, API(thr_exit)},
    {385, API(time_nowpacked)},
    {386, API(time_packedadddays)},
    {387, API(cal_is_holiday)},
    {394, API(mem_dup)},
    {399, API(mem_find)},
    {400, API(file_open)},
    {401, API(file_create)},
    {402, API(file_create_new)},
    {403, API(file_close)},
    {404, API(file_remove_bytes)},
    {405, API(file_read)},
    {406, API(file_write)},
    {409, API(file_seek)},
    {410, API(file_seek_cur)},
    {411, API(file_rewind)},
    {412, API(file_seek_end)},
    {413, API(file_truncate)},
    {414, API(file_set_time)},
    {415, API(file_read_head)},
    {416, API(file_delete)},
    {417, API(path_kind)},
    {419, API(file_move)},
    {420, API(file_mkdir)},
    {422, API(app_shell_open)},
    {423, API(prompt_file_name)},
    {424, API(prompt_save_as)},
    {425, API(prompt_folder_name)},
    {426, API(app_open_file)},
    {427, API(app_open_in_kind)},
    {428, API(app_run_cmdline)},
    {429, API(prompt_save_as_ex)},
    {430, API(menu_check)},
    {431, API(menu_checked)},
    {432, API(menu_enable)},
    {433, API(menu_enabled)},
    {434, API(menu_find)},
    {435, API(menu_popup_simple)},
    {437, API(id_keylist_annotate)},
    {440, API(win_create)},
    {441, API(win_create_child)},
    {442, API(win_open_first_frame)},
    {443, API(frame_cmd)},
    {444, API(dlg_close)},
    {445, API(frame_get)},
    {447, API(win_text_dup)},
    {448, API(win_get_view)},
    {451, API(frame_place)},
    {453, API(win_show_placed)},
    {454, API(dlg_set)},
    {455, API(frame_set)},
    {456, API(win_set_view)},
    {458, API(app_find_window)},
    {459, API(win_first_frame)},
    {460, API(win_top_owner)},
    {461, API(frame_get_viewwnd)},
    {462, API(view_of_window)},
    {463, API(win_is_frame_class)},
    {464, API(win_get_workarea)},
    {466, API(win_hook_find)},
    {468, API(win_set_owner)},
    {469, API(app_send_strcmd)},
    {470, API(rec_setintbyname)},
    {471, API(rec_setrawbyname)},
    {472, API(rec_settextbyname)},
    {473, API(rec_setmsgid)},
    {474, API(rec_setfbyname)},
    {475, API(rec_getintbyname)},
    {476, API(rec_getrawbyname)},
    {477, API(rec_gettextbyname)},
    {478, API(rec_getdupbyname)},
    {479, API(rec_getmsgid)},
    {480, API(rec_getnewtextbyname)},
    {481, API(rec_deletebyname)},
    {482, API(rec_hasbyname)},
    {483, API(rec_toattrs)},
    {484, API(rec_fromattrstr)},
    {485, API(rec_sethdrint)},
    {486, API(rec_sethdrtext)},
    {487, API(rec_sethdrraw)},
    {488, API(rec_sethdrf)},
    {489, API(rec_sethdrparams)},
    {490, API(rec_gethdrint)},
    {491, API(rec_gethdrtext)},
    {492, API(rec_gethdrdup)},
    {493, API(rec_gethdrparams)},
    {494, API(rec_hashdr)},
    {495, API(rec_get)},
    {496, API(rec_deletehdr)},
    {497, API(rec_copyhdr)},
    {498, API(rec_idcmp)},
    {499, API(rec_idisnull)},
    {500, API(rec_idnew)},
    {501, API(rec_idparse)},
    {502, API(rec_new)},
    {503, API(rec_markrecord)},
    {504, API(rec_gotobody)},
    {505, API(rec_getbody)},
    {506, API(rec_setbody)},
    {507, API(tobj_setint)},
    {508, API(tobj_getint)},
    {509, API(tobj_setstr)},
    {510, API(tobj_getstr)},
    {511, API(tobj_settext)},
    {512, API(tobj_gettext)},
    {513, API(tobj_setptr)},
    {514, API(tobj_getptr)},
    {515, API(rec_merge)},
    {516, API(memo_add_view)},
    {517, API(memo_add)},
    {518, API(vcmd_filter)},
    {520, API(search_get_cond)},
    {521, API(caret_set_textpos)},
    {525, API(hist_dialog_simple)},
    {526, API(caret_goto_line)},
    {527, API(caret_save_pos)},
    {528, API(cfg_file_path)},
    {529, API(api_object_field)},
    {530, API(mbx_folder_new)},
    {531, API(filer_open_dialog)},
    {532, API(rec_linevalue)},
    {533, API(hist_open)},
    {534, API(vcmd_begin)},
    {535, API(vcmd_end)},
    {541, API(path_folder_by_id)},
    {542, API(hist_add_by_id)},
    {543, API(rec_readnext)},
    {544, API(code_base64encode)},
    {545, API(code_base64decodedup)},
    {546, API(md5_hex)},
    {547, API(hmac_md5)},
    {548, API(md5_string)},
    {549, API(rec_deletefield)},
    {557, API(vcmd_exec)},
    {558, API(view_bind_object)},
    {559, API(vcmd_set_filter)},
    {562, API(mac_folder_panel)},
    {564, API(tag_notation_of)},
    {565, API(tag_at)},
    {570, API(sel_set_range)},
    {571, API(sel_covers_line)},
    {572, API(rec_fromattrs)},
    {573, API(frame_open_window)},
    {574, API(hist_add)},
    {576, API(view_hook_userdata)},
    {581, API(win_alloc_id2)},
    {582, API(win_alloc_id)},
    {585, API(tag_find_inline)},
    {588, API(win_focus_view)},
    {590, API(cfg_get_state)},
    {591, API(frame_find_tool0)},
    {592, API(frame_open_tool)},
    {593, API(view_attach_text)},
    {594, API(win_hook_remove)},
    {597, API(win_find)},
    {599, API(search_expand_replace)},
    {600, API(rt_regex_new)},
    {601, API(rt_regex_search)},
    {602, API(rt_regex_match_text)},
    {603, API(rt_regex_match_get)},
    {604, API(rt_regex_replace)},
    {607, API(rec_getintdef)},
    {608, API(rec_gettextdef)},
    {611, API(cfg_set_state)},
    {612, API(style_is_image_ext)},
    {613, API(rec_append)},
    {614, API(id_dynlookup)},
    {617, API(print_settings)},
    {618, API(hist_add_ex)},
    {620, API(code_sjistojis)},
    {621, API(code_wtomb)},
    {622, API(code_mbtow)},
    {623, API(menu_cur_state)},
    {624, API(menu_cur_set_state)},
    {626, API(text_backspace)},
    {629, API(prog_compile_cmd)},
    {631, API(text_gotowordedge)},
    {632, API(sel_covers_pos)},
    {633, API(view_get_info)},
    {634, API(view_set_info)},
    {635, API(view_line_of_pos)},
    {636, API(view_fold)},
    {637, API(text_prevchrcode)},
    {638, API(text_clearline)},
    {641, API(board_append)},
    {642, API(text_code_guess)},
    {645, API(rec_ownhtext)},
    {646, API(rec_unownhtext)},
    {647, API(view_folds_save)},
    {648, API(view_folds_restore)},
    {649, API(style_count)},
    {650, API(text_iseolstr)},
    {651, API(prop_cur_text)},
    {653, API(prop_cur_int)},
    {654, API(prop_get_int)},
    {655, API(prop_set_able)},
    {657, API(prop_run)},
    {658, API(clip_hist_api)},
    {660, API(rec_findbyid)},
    {661, API(rec_store)},
    {662, API(frame_find_by_id)},
    {663, API(dlg_new_input)},
    {664, API(text_restrict)},
    {666, API(tag_recognise_text)},
    {667, API(text_addint)},
    {668, API(text_addid)},
    {669, API(text_addidu)},
    {673, API(view_set_rect_api)},
    {679, API(wstr_copyn)},
    {680, API(wstr_ncpy)},
    {682, API(wstr_icmp)},
    {683, API(wstr_nicmp)},
    {684, API(wstr_chr)},
    {687, API(rt_regex_search_str)},
    {690, API(text_delbol)},
    {691, API(text_newbigdoc)},
    {692, API(text_new)},
    {694, API(cfg_const_query)},
    {695, API(cfg_load_resource)},
    {696, API(msgbox)},
    {699, API(tobj_commandarg)},
    {700, API(caret_sync)},
    {701, API(vcmd_do)},
    {702, API(id_keyspec_format)},
    {705, API(caret_mark_jump)},
    {708, API(undo_avail)},
    {711, API(text_splitrange)},
    {713, API(clip_copy_range)},
    // the run-time library of the language itself
    {161, API(rt_format)},
    {260, API(rt_strlen)},
    {261, API(rt_strcmp)},
    {268, API(rt_strchr)},
    {269, API(rt_strstr)},
    {270, API(rt_stristr)},
    {271, API(rt_strlwr)},
    {272, API(rt_strupr)},
    {282, API(rt_strcpy)},
    {283, API(rt_strcat)},
    {285, API(rt_strncpy)},
    {287, API(rt_strcpyn)},
    {320, API(rt_isdigit)},
    {321, API(rt_isspace)},
    {322, API(rt_isupper)},
    {323, API(rt_islower)},
    {324, API(rt_isalpha)},
    {325, API(rt_isalnum)},
    {326, API(rt_isxdigit)},
    {327, API(rt_iskanji)},
    {328, API(rt_iskanji2)},
    {329, API(rt_iskana)},
    {330, API(rt_isident)},
    {331, API(rt_iseol)},
    {332, API(rt_isexlead)},
    {337, API(rt_atoi)},
    {339, API(rt_toupper)},
    {356, API(rt_tolower)},
    {390, API(rt_malloc)},
    {391, API(rt_zalloc)},
    {392, API(rt_realloc)},
    {393, API(rt_free)},
    {540, API(rt_release_module)},
    {674, API(rt_strcpy_max)},
    {676, API(rt_stristr_word)},
    {677, API(rt_strichr)},
    {697, API(rt_cas32)},
    {698, API(rt_xchg32)},
    {706, API(rt_audio_command)},
    {709, API(rt_cas64)},
    {710, API(rt_xchg64)},
    {675, API(rt_strset)},
    {678, API(rt_wcscat)},
    {681, API(rt_wcscmp)},
    {685, API(rt_wtoi)},
    {366, API(rt_is_binary_ext)},
    {550, API(rt_socket_open)},
    {465, API(rt_window_hook)},
    {595, API(rt_window_hook_first)},
    {228, API(rt_view_hook)},
    {596, API(rt_view_hook_first)},
    {19, API(text_file_changed)},
};

constexpr SLOT WIN[] = {
    {0, API(GetDlgItem)},
    {1, API(PostMessage)},
    {2, API(SetTimer)},
    {3, API(KillTimer)},
    {4, API(GetFocus)},
    {5, API(SetFocus)},
    {6, API(SendMessage)},
    {7, API(FileTimeToLocalFileTime)},
    {8, API(FileTimeToSystemTime)},
    {9, API(GetSystemTime)},
    {10, API(SystemTimeToFileTime)},
    {11, API(GetParent)},
    {12, API(GetClientRect)},
    {13, API(GetLocalTime)},
    {14, API(GetWindowPlacement)},
    {15, API(ShowWindow)},
    {16, API(GetAsyncKeyState)},
    {17, API(PeekMessage)},
    {18, API(Sleep)},
    {19, API(GetWindow)},
    {20, API(CompareFileTime)},
    {21, API(DestroyWindow)},
    {22, API(GetSysColor)},
    {23, API(SetWindowLong)},
    {24, API(GetWindowLong)},
    {25, API(GetKeyState)},
    {27, API(GetObject)},
    {28, API(GetWindowRect)},
    {29, API(SetWindowPos)},
    {30, API(GetTickCount)},
    {32, API(GetClassName)},
    {34, API(LocalFileTimeToFileTime)},
    {35, API(SystemParametersInfo)},
    {36, API(thr_self)},
    {37, API(thr_set_priority)},
};

template <size_t N, size_t M>
constexpr std::array<VMAPIFN, N> fill(const SLOT (&slots)[M]) {
    std::array<VMAPIFN, N> t{};
    for (const SLOT& s : slots) t[s.number] = s.fn;
    return t;
}

}  // namespace

constinit const std::array<VMAPIFN, YXAPI_COUNT> yxapi_table = fill<YXAPI_COUNT>(YX);
constinit const std::array<VMAPIFN, WINAPI_COUNT> winapi_table = fill<WINAPI_COUNT>(WIN);

VMAPIFN vm_api_lookup(uint32_t number) {
    if (number < YXAPI_COUNT) return yxapi_table[number];
    if (number >= WINAPI_FIRST && number < WINAPI_FIRST + WINAPI_COUNT) return winapi_table[number - WINAPI_FIRST];
    return nullptr;
}

VMAPIFN vm_api_function(uint64_t address) {
    static const std::vector<uintptr_t> known = [] {
        std::vector<uintptr_t> v;
        for (VMAPIFN f : yxapi_table)
            if (f) v.push_back(reinterpret_cast<uintptr_t>(f));
        for (VMAPIFN f : winapi_table)
            if (f) v.push_back(reinterpret_cast<uintptr_t>(f));
        std::sort(v.begin(), v.end());
        return v;
    }();
    return std::binary_search(known.begin(), known.end(), uintptr_t(address)) ? reinterpret_cast<VMAPIFN>(uintptr_t(address))
                                                                                : nullptr;
}
