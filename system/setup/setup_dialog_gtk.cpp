// The setup dialog on GTK 3. Every GTK call of the engine is in this file;
// what the dialog does is in setup_dialog_model.cpp, and this file only
// shows the model's controls and reports what the user does with them.

#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "system/setup/setup_dialog_window.h"

namespace platform {

namespace {

using setup::ControlKind;
using setup::DialogMessage;

constexpr char WindowName[] = "roroz-setup-dialog";

// The template's small font, and widgets slimmed down to the sizes that the
// dialog units give them (GTK's theme pads everything for a larger scale).
constexpr char DialogCss[] = R"css(
#roroz-setup-dialog, #roroz-setup-dialog * {
  font-family: "MS Sans Serif", sans-serif;
  font-size: 8pt;
}
#roroz-setup-dialog button {
  min-height: 0;
  min-width: 0;
  padding: 0 4px;
}
#roroz-setup-dialog checkbutton, #roroz-setup-dialog radiobutton {
  min-height: 0;
  padding: 0;
}
#roroz-setup-dialog check, #roroz-setup-dialog radio {
  min-width: 11px;
  min-height: 11px;
  margin: 0 4px 0 0;
}
)css";

struct Control {
    int id;
    ControlKind kind;
    GtkWidget* widget;
};

struct OpenDialog {
    setup::SetupDialog* model = nullptr;
    GtkWidget* window = nullptr;
    GMainLoop* loop = nullptr;
    setup::DialogRect client;       // pixels
    std::vector<Control> controls;  // template order
    bool copyingModel = false;      // the widgets' own signals are not user actions then
};

GtkWidget* WidgetOf(const OpenDialog& dialog, int id) {
    for (const Control& control : dialog.controls)
        if (control.id == id) return control.widget;
    return nullptr;
}

int IdOf(gpointer widget) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "control-id")); }

// Windows marks the mnemonic letter with '&' ("&&" is a plain '&'), GTK with '_'.
std::string MnemonicText(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (*c == '&' && c[1] == '&') {
            out += '&';
            ++c;
        } else if (*c == '&') {
            out += '_';
        } else if (*c == '_') {
            out += "__";
        } else {
            out += *c;
        }
    }
    return out;
}

void Deliver(OpenDialog& dialog, DialogMessage message, uint32_t command = 0) {
    setup::SetupDialogProc(*dialog.model, message, command);
    if (dialog.model->Ended()) g_main_loop_quit(dialog.loop);
}

// ------------------------------------------------------ user actions ---

void OnToggled(GtkToggleButton* button, gpointer data) {
    auto& dialog = *static_cast<OpenDialog*>(data);
    if (!dialog.copyingModel) dialog.model->Check(IdOf(button), gtk_toggle_button_get_active(button) != FALSE);
}

void OnChanged(GtkComboBox* list, gpointer data) {
    auto& dialog = *static_cast<OpenDialog*>(data);
    if (!dialog.copyingModel) dialog.model->Select(IdOf(list), gtk_combo_box_get_active(list));
}

void OnClicked(GtkButton* button, gpointer data) {
    Deliver(*static_cast<OpenDialog*>(data), DialogMessage::Command, static_cast<uint32_t>(IdOf(button)));
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    Deliver(*static_cast<OpenDialog*>(data), DialogMessage::Close);
    return TRUE;  // the window stays until the loop is left
}

// Keys that a Windows dialog handles itself and GTK does not do alike.
gboolean OnKeyPress(GtkWidget* window, GdkEventKey* event, gpointer data) {
    auto& dialog = *static_cast<OpenDialog*>(data);
    // Alt and Control combinations are GTK's own (Alt + letter: mnemonics).
    if ((event->state & gtk_accelerator_get_default_mod_mask() & ~GDK_SHIFT_MASK) != 0) return FALSE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        // The default button, unless the focus is on the other push button
        // (GTK would rather open a focused list).
        Deliver(dialog, DialogMessage::Command,
                focus && focus == WidgetOf(dialog, setup::ExitButton) ? setup::ExitButton : setup::GoButton);
        return TRUE;
    case GDK_KEY_Escape:
        Deliver(dialog, DialogMessage::Command, setup::ExitButton);  // Cancel has the id of "E&xit"
        return TRUE;
    default:
        break;
    }
    // A mnemonic letter works without Alt too, as in a Windows dialog,
    // except while a list has the focus (Windows gives the letters to it).
    const bool onList = focus && gtk_widget_get_ancestor(focus, GTK_TYPE_COMBO_BOX);
    const guint32 character = gdk_keyval_to_unicode(event->keyval);
    if (!onList && character > ' ' && character < 0x7f)
        return gtk_window_mnemonic_activate(GTK_WINDOW(window), gdk_keyval_to_lower(event->keyval),
                                            gtk_window_get_mnemonic_modifier(GTK_WINDOW(window)));
    return FALSE;
}

// ---------------------------------------------------------- building ---

// Base units of the font the window's widgets are set in.
setup::BaseUnits MeasureFont(GtkWidget* window) {
    PangoLayout* layout =
        gtk_widget_create_pango_layout(window, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);

    PangoContext* context = gtk_widget_get_pango_context(window);
    PangoFontMetrics* metrics =
        pango_context_get_metrics(context, pango_context_get_font_description(context), nullptr);
    const int fontHeight =
        PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    return setup::BaseUnitsOf(width, fontHeight);
}

GtkWidget* CreateWidget(const setup::ControlTemplate& control, GtkWidget* previous) {
    const std::string text = MnemonicText(control.text);
    switch (control.kind) {
    case ControlKind::DropDownList:
        return gtk_combo_box_text_new();
    case ControlKind::RadioButton: {
        // Radio buttons in a row form one group, as auto radio buttons do.
        GtkRadioButton* group = previous && GTK_IS_RADIO_BUTTON(previous) ? GTK_RADIO_BUTTON(previous) : nullptr;
        return gtk_radio_button_new_with_mnemonic_from_widget(group, text.c_str());
    }
    case ControlKind::CheckBox:
        return gtk_check_button_new_with_mnemonic(text.c_str());
    case ControlKind::DefaultPushButton:
    case ControlKind::PushButton:
        return gtk_button_new_with_mnemonic(text.c_str());
    case ControlKind::GroupBox:
        return gtk_frame_new(control.text);
    case ControlKind::StaticText: {
        GtkWidget* label = gtk_label_new(nullptr);
        gtk_label_set_text_with_mnemonic(GTK_LABEL(label), text.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
        return label;
    }
    }
    return nullptr;
}

void BuildWindow(OpenDialog& dialog) {
    const setup::DialogTemplate& form = setup::SetupDialogTemplate();

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    dialog.window = window;
    gtk_widget_set_name(window, WindowName);
    gtk_window_set_title(GTK_WINDOW(window), form.caption);
    // Modal frame, system menu and tool window: fixed size, a close box, a
    // small utility window that keeps out of the task bar.
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_deletable(GTK_WINDOW(window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_UTILITY);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);

    const setup::BaseUnits base = MeasureFont(window);
    GtkWidget* fixed = gtk_fixed_new();
    dialog.client = setup::ToPixels(form.rect, base);
    gtk_widget_set_size_request(fixed, dialog.client.width, dialog.client.height);
    gtk_container_add(GTK_CONTAINER(window), fixed);

    GtkWidget* previous = nullptr;
    for (const setup::ControlTemplate& control : form.controls) {
        GtkWidget* widget = CreateWidget(control, previous);
        previous = widget;
        g_object_set_data(G_OBJECT(widget), "control-id", GINT_TO_POINTER(control.id));
        dialog.controls.push_back({control.id, control.kind, widget});
    }
    // Group boxes first, so that they are drawn behind what they surround.
    for (bool groupBoxes : {true, false}) {
        for (size_t i = 0; i < form.controls.size(); ++i) {
            const setup::ControlTemplate& control = form.controls[i];
            if ((control.kind == ControlKind::GroupBox) != groupBoxes) continue;
            const setup::DialogRect pixels = setup::ToPixels(control.rect, base);
            GtkWidget* widget = dialog.controls[i].widget;
            // A drop-down list's height in the template includes its open list.
            gtk_widget_set_size_request(widget, pixels.width,
                                        control.kind == ControlKind::DropDownList ? -1 : pixels.height);
            gtk_fixed_put(GTK_FIXED(fixed), widget, pixels.x, pixels.y);
        }
    }

    // Tab visits the controls with a tab stop, in template order.
    GList* chain = nullptr;
    for (size_t i = 0; i < form.controls.size(); ++i)
        if (form.controls[i].tabStop) chain = g_list_append(chain, dialog.controls[i].widget);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed), chain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(chain);

    // A label's mnemonic moves the focus to the next control that is
    // neither a label nor a group box, wrapping round.
    for (size_t i = 0; i < form.controls.size(); ++i) {
        if (form.controls[i].kind != ControlKind::StaticText) continue;
        for (size_t step = 1; step < form.controls.size(); ++step) {
            const size_t next = (i + step) % form.controls.size();
            const ControlKind kind = form.controls[next].kind;
            if (kind == ControlKind::StaticText || kind == ControlKind::GroupBox) continue;
            gtk_label_set_mnemonic_widget(GTK_LABEL(dialog.controls[i].widget), dialog.controls[next].widget);
            break;
        }
    }

    GtkWidget* go = WidgetOf(dialog, setup::GoButton);
    gtk_widget_set_can_default(go, TRUE);
    gtk_window_set_default(GTK_WINDOW(window), go);

    for (const Control& control : dialog.controls) {
        switch (control.kind) {
        case ControlKind::DropDownList:
            g_signal_connect(control.widget, "changed", G_CALLBACK(OnChanged), &dialog);
            break;
        case ControlKind::RadioButton:
        case ControlKind::CheckBox:
            g_signal_connect(control.widget, "toggled", G_CALLBACK(OnToggled), &dialog);
            break;
        case ControlKind::DefaultPushButton:
        case ControlKind::PushButton:
            g_signal_connect(control.widget, "clicked", G_CALLBACK(OnClicked), &dialog);
            break;
        default:
            break;
        }
    }
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), &dialog);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), &dialog);
}

// Makes the widgets show what the model's controls hold.
void ShowModel(OpenDialog& dialog) {
    const setup::SetupDialog& model = *dialog.model;
    dialog.copyingModel = true;
    for (const Control& control : dialog.controls) {
        switch (control.kind) {
        case ControlKind::DropDownList:
            for (const std::string& item : model.Items(control.id))
                gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(control.widget), item.c_str());
            gtk_combo_box_set_active(GTK_COMBO_BOX(control.widget), model.Selected(control.id));
            break;
        case ControlKind::CheckBox:
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(control.widget), model.IsChecked(control.id));
            break;
        case ControlKind::RadioButton:
            // Checking one radio button unchecks the rest of its group.
            if (model.IsChecked(control.id)) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(control.widget), TRUE);
            break;
        default:
            break;
        }
    }
    dialog.copyingModel = false;
}

// The desktop: the monitor that Windows would call the primary one.
setup::DialogRect DesktopOf(GtkWidget* window) {
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area = {0, 0, 0, 0};
    if (monitor) gdk_monitor_get_geometry(monitor, &area);
    return {area.x, area.y, area.width, area.height};
}

// Lets GTK finish everything the dialog left behind, down to the server.
void Drain(GdkDisplay* display) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    gdk_display_sync(display);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

}  // namespace

int RunSetupDialog(setup::SetupDialog& model) {
    // Number formats stay those of C: the engine scans text files with them.
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "roroz: cannot show the setup dialog: no display\n");
        return -1;
    }
    GdkScreen* screen = gdk_screen_get_default();
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, DialogCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    OpenDialog dialog;
    dialog.model = &model;
    dialog.loop = g_main_loop_new(nullptr, FALSE);
    BuildWindow(dialog);

    // The frame a window manager may add is not known before the window is
    // shown; the dialog is centred by its client area.
    model.desktop = DesktopOf(dialog.window);
    model.window = {0, 0, dialog.client.width, dialog.client.height};
    setup::SetupDialogProc(model, DialogMessage::Init);
    ShowModel(dialog);
    gtk_window_move(GTK_WINDOW(dialog.window), model.window.x, model.window.y);

    gtk_widget_show_all(dialog.window);
    // The dialog procedure set no focus: no control has it until the user
    // moves it there, and Return goes to the default button.
    gtk_window_set_focus(GTK_WINDOW(dialog.window), nullptr);
    gtk_window_present(GTK_WINDOW(dialog.window));

    if (!model.Ended()) g_main_loop_run(dialog.loop);

    GdkDisplay* display = gtk_widget_get_display(dialog.window);
    gtk_widget_destroy(dialog.window);
    g_main_loop_unref(dialog.loop);
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(css));
    g_object_unref(css);
    // GTK keeps its display connection (closing GTK's default display is
    // not clean in GTK 3); nothing is drawn or read on it any more.
    Drain(display);
    return model.Result();
}

}  // namespace platform
