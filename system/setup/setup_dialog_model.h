#pragma once
// The setup dialog (dialog 101) without any window system: its template, the
// state of its controls and its dialog procedure. The toolkit side builds
// real widgets from the template, keeps this state equal to what the widgets
// show and hands every close request and button press to SetupDialogProc, so
// the rules here are the ones that run, and tests drive them without a
// display.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "system/settings.h"

namespace setup {

constexpr int SetupDialogResource = 101;

// Control ids of dialog 101. 1 and 2 are the standard OK and Cancel ids.
enum ControlId : int {
    NoControlId = -1,
    GoButton = 1,
    ExitButton = 2,
    ResolutionList = 1000,
    Bpp16Radio = 1001,
    Bpp32Radio = 1002,
    FullscreenCheck = 1003,
    BilinearCheck = 1004,
    MipmapCheck = 1005,
    SampleRateList = 1006,
    Sound16BitCheck = 1007,
    StereoCheck = 1008,
    NoSoundCheck = 1009,
};

enum class ControlKind {
    DropDownList,       // drop-down list combo box with a vertical scroll bar
    RadioButton,        // flat auto radio button
    CheckBox,           // flat auto check box
    DefaultPushButton,  // the button that Return presses
    PushButton,
    GroupBox,
    StaticText,  // left aligned
};

// Position and size, in dialog units in the template, in pixels elsewhere.
struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const DialogRect&) const = default;
};

struct ControlTemplate {
    int id;  // NoControlId for group boxes and static texts
    ControlKind kind;
    const char* text;  // '&' marks the mnemonic letter; empty for the lists
    DialogRect rect;   // dialog units
    bool tabStop;
};

struct DialogTemplate {
    const char* caption;
    const char* fontName;
    int fontPoints;
    DialogRect rect;  // dialog units: origin and client size
    std::span<const ControlTemplate> controls;
};

// Dialog 101 as the executable carries it.
const DialogTemplate& SetupDialogTemplate();

// The lists' items, in the order they are appended.
inline constexpr std::array<const char*, 6> ResolutionItems = {"320 x 200", "320 x 240", "640 x 400",
                                                               "640 x 480", "800 x 600", "1024 x 768"};
inline constexpr std::array<const char*, 5> SampleRateItems = {"8000 Hz", "11025 Hz", "22050 Hz", "44100 Hz",
                                                               "48000 Hz"};

// ------------------------------------------------------ dialog geometry ---

// A dialog font's base units: x is the average width of a letter, y the
// font's height, both in pixels; 4 horizontal and 8 vertical dialog units
// make one base unit.
struct BaseUnits {
    int x;
    int y;
};
// Base units from the pixel width of the 52 letters "A".."Z""a".."z" set in
// the font and the font's height (ascent + descent) in pixels.
BaseUnits BaseUnitsOf(int widthOf52Letters, int fontHeight);
// Dialog units to pixels, rounded to nearest as the window system does it.
DialogRect ToPixels(const DialogRect& dialogUnits, BaseUnits base);

// ------------------------------------------------------ controls' state ---

// What the controls of one open dialog show, and the record it fills.
class SetupDialog {
public:
    // `record` is the caller's settings record that "&Go!" writes into.
    explicit SetupDialog(Settings* record) : record_(record) {}

    Settings* Record() const { return record_; }

    // The two lists: items in order, the selected index (-1: none).
    void AddItem(int list, const std::string& text);
    const std::vector<std::string>& Items(int list) const;
    // Out-of-range indexes clear the selection, as a list box does.
    void Select(int list, int index);
    int Selected(int list) const;
    // Text of the selected item, cut to the 255 characters the dialog's
    // buffer holds; empty when nothing is selected.
    std::string SelectedText(int list) const;

    // Radio buttons and check boxes.
    void Check(int button, bool checked);
    bool IsChecked(int button) const;

    // The desktop's and the dialog window's rectangles, in pixels. The
    // toolkit sets both before the initialisation message, which moves the
    // window, and moves the real window to where `window` then says.
    DialogRect desktop;
    DialogRect window;

    // Ending the dialog: the result the modal loop returns.
    void End(int result);
    bool Ended() const { return ended_; }
    int Result() const { return result_; }

private:
    struct List {
        std::vector<std::string> items;
        int selected = -1;
    };
    List& ListOf(int list);
    const List& ListOf(int list) const;
    int ButtonIndex(int button) const;

    Settings* record_;
    List resolutions_;
    List sampleRates_;
    std::array<bool, 9> checked_ = {};  // ids 1001 to 1009; 1006 is a list and stays false
    bool ended_ = false;
    int result_ = 0;
};

// ----------------------------------------------------- dialog procedure ---

enum class DialogMessage {
    Init,     // the dialog was created and is about to be shown
    Close,    // the close box or the window manager asked it to close
    Command,  // a button was pressed; the value carries the control id
    Other,
};

// The dialog procedure. True when the message was handled; for Init, true
// would mean that it set the keyboard focus itself.
bool SetupDialogProc(SetupDialog& dialog, DialogMessage message, uint32_t command = 0);

}  // namespace setup
