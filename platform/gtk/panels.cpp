// The panels of the GTK backend: GtkFileChooserDialog for open and save (run by gtk_dialog_run, so
// timers and wake-ups go on inside), one non-modal GtkColorChooserDialog and one
// GtkFontChooserDialog kept above the other windows and hidden when answered or closed.
#include "platform/gtk/panels.h"

#include <gtk/gtk.h>

#include <cmath>

namespace pf::detail::gtkpanels {
namespace {

std::optional<Utf8> runChooser(bool save, const Utf8* folder, const Utf8* name, const Utf8* title) {
    const char* caption = title && !title->empty() ? title->c_str() : save ? "Save" : "Open";
    GtkWidget* d = gtk_file_chooser_dialog_new(caption, nullptr,
                                               save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                               "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open",
                                               GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* fc = GTK_FILE_CHOOSER(d);
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(fc, TRUE);
    if (folder && !folder->empty()) gtk_file_chooser_set_current_folder(fc, folder->c_str());
    if (save) {
        gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
        if (name) gtk_file_chooser_set_current_name(fc, name->c_str());
    }
    gtk_window_set_keep_above(GTK_WINDOW(d), TRUE);
    std::optional<Utf8> result;
    if (gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* f = gtk_file_chooser_get_filename(fc)) {  // null for a file that is not local
            result = f;
            g_free(f);
        }
    }
    gtk_widget_destroy(d);
    return result;
}

// A floating chooser: hidden, not destroyed, when answered or closed.
GtkWidget* floating(GtkWidget* d) {
    g_object_ref_sink(d);
    gtk_window_set_keep_above(GTK_WINDOW(d), TRUE);
    g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* w, gint, gpointer) { gtk_widget_hide(GTK_WIDGET(w)); }),
                     nullptr);
    g_signal_connect(d, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    return d;
}

GtkWidget* g_color = nullptr;
Color g_pushed{-1, -1, -1, -1};  // the colour last given to the chooser
GtkWidget* g_font = nullptr;
std::shared_ptr<const Font::Impl> g_pushedFont;  // the font last given to the chooser

void showOrHide(GtkWidget* d, bool visible, int level) {
    gtk_window_set_keep_above(GTK_WINDOW(d), level > 0 ? TRUE : FALSE);
    if (visible) {
        gtk_widget_show(d);
        gtk_window_present(GTK_WINDOW(d));
    } else {
        gtk_widget_hide(d);
    }
}

}  // namespace

std::optional<Utf8> open(const Utf8* folder, const Utf8* title) { return runChooser(false, folder, nullptr, title); }
std::optional<Utf8> save(const Utf8* folder, const Utf8* name, const Utf8* title) {
    return runChooser(true, folder, name, title);
}

void colorChanged(ColorPanelState& s) {
    if (!s.exists) return;
    if (!g_color) g_color = floating(gtk_color_chooser_dialog_new("Colors", nullptr));
    GtkColorChooser* cc = GTK_COLOR_CHOOSER(g_color);
    gtk_color_chooser_set_use_alpha(cc, s.showsAlpha);
    if (!(s.color == g_pushed)) {
        GdkRGBA c{s.color.r, s.color.g, s.color.b, s.color.a};
        gtk_color_chooser_set_rgba(cc, &c);
        g_pushed = s.color;
    }
    showOrHide(g_color, s.visible, s.level);
}

void colorRead(ColorPanelState& s) {
    if (!g_color) return;
    GdkRGBA c;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(g_color), &c);
    s.color = g_pushed = {c.red, c.green, c.blue, c.alpha};
    s.visible = gtk_widget_get_visible(g_color);
}

void fontChanged(FontPanelState& s) {
    if (!s.exists) return;
    if (!g_font) g_font = floating(gtk_font_chooser_dialog_new("Fonts", nullptr));
    if (s.font && s.font->impl && s.font->impl != g_pushedFont) {
        PangoFontDescription* d = pango_font_description_copy(s.font->impl->desc);
        pango_font_description_set_size(d, gint(std::lround(s.font->pointSize() * PANGO_SCALE)));
        gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(g_font), d);
        pango_font_description_free(d);
        g_pushedFont = s.font->impl;
    }
    showOrHide(g_font, s.visible, s.level);
}

void fontRead(FontPanelState& s) {
    if (!g_font) return;
    s.visible = gtk_widget_get_visible(g_font);
    PangoFontDescription* d = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(g_font));
    if (!d) return;
    const char* family = pango_font_description_get_family(d);
    double size = double(pango_font_description_get_size(d)) / PANGO_SCALE;
    if (family) {
        s.font = fontOfFamily(family, pango_font_description_get_weight(d), pango_font_description_get_style(d), size);
        g_pushedFont = s.font->impl;
    }
    pango_font_description_free(d);
}

}  // namespace pf::detail::gtkpanels
