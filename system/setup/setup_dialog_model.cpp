/*
 * Keeps the setup dialog's contents and behaviour apart from the toolkit that draws it: the
 * control layout, the list items and selections, the check marks, and the procedure that answers
 * messages. The window code sets the desktop and window rectangles, sends Init, copies the filled
 * model into its widgets, then reports user changes through Check and Select. Command and Close
 * messages end the dialog, and only the Go button copies the controls back into the Settings
 * record.
 */
#include "system/setup/setup_dialog_model.h"

#include <cstdio>

namespace setup {

namespace {

// Order matters here: the window code groups neighbouring radio buttons, makes tab stops in this
// order, and gives a label's mnemonic to the next control that can take it. "&Resolution" stands
// last, so its search wraps round to ResolutionList at the top. Rectangles are x, y, width, height
// in dialog units.
constexpr ControlTemplate Controls[] = {
    {ResolutionList, ControlKind::DropDownList, "", {50, 9, 64, 76}, false},
    {Bpp16Radio, ControlKind::RadioButton, "&16 BPP", {8, 28, 40, 10}, false},
    {Bpp32Radio, ControlKind::RadioButton, "&32 BPP", {8, 41, 40, 10}, false},
    {FullscreenCheck, ControlKind::CheckBox, "&Fullscreen", {50, 28, 48, 10}, true},
    {BilinearCheck, ControlKind::CheckBox, "&Bilinear Filtering", {50, 41, 61, 10}, true},
    {MipmapCheck, ControlKind::CheckBox, "&Mip-Mapping", {50, 54, 57, 10}, true},
    {SampleRateList, ControlKind::DropDownList, "", {166, 9, 63, 76}, false},
    {Sound16BitCheck, ControlKind::CheckBox, "1&6 Bit", {126, 25, 34, 10}, true},
    {StereoCheck, ControlKind::CheckBox, "&Stereo", {166, 25, 37, 10}, true},
    {NoSoundCheck, ControlKind::CheckBox, "&No Sound", {126, 37, 48, 10}, true},
    {GoButton, ControlKind::DefaultPushButton, "&Go!", {119, 53, 50, 14}, true},
    {ExitButton, ControlKind::PushButton, "E&xit", {182, 53, 50, 14}, true},
    {NoControlId, ControlKind::GroupBox, "Graphics", {3, 0, 114, 69}, false},
    {NoControlId, ControlKind::GroupBox, "Sound", {118, 0, 115, 51}, false},
    {NoControlId, ControlKind::StaticText, "Samplerate", {126, 11, 36, 8}, false},
    {NoControlId, ControlKind::StaticText, "&Resolution", {9, 11, 34, 8}, false},
};

constexpr DialogTemplate Dialog101 = {
    "ROZOV V3 Engine [Dialog to be fixed]", "MS Sans Serif", 8, {0, 0, 236, 71}, Controls,
};

// a * b / c rounded to nearest, halves away from zero.
int MulDiv(int a, int b, int c) {
    // Widened before multiplying, so the product cannot overflow an int. With 9 * 13 / 8 the
    // product is 117, and (117 + 4) / 8 gives 15.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// The list's buffer holds 256 characters with the terminating zero.
constexpr size_t ListTextBuffer = 256;

// Needs the desktop rectangle and the window's size in pixels set beforehand. Items are appended,
// so a second run on the same dialog would list them twice.
void FillDialog(SetupDialog& dialog) {
    const Settings& record = *dialog.Record();

    // Centred on the desktop, each half taken by an arithmetic shift (odd
    // sizes round down).
    dialog.window.x = dialog.desktop.x + (dialog.desktop.width >> 1) - (dialog.window.width >> 1);
    // A window 115 high on a desktop 1080 high at y 0 lands at 540 - 57 = 483.
    dialog.window.y = dialog.desktop.y + (dialog.desktop.height >> 1) - (dialog.window.height >> 1);

    // The items must go in before the selections below, because Select turns an index beyond the
    // list's end into -1.
    for (const char* item : ResolutionItems) dialog.AddItem(ResolutionList, item);
    for (const char* item : SampleRateItems) dialog.AddItem(SampleRateList, item);
    // The record's own size and rate are not looked up: the lists always
    // open on "640 x 480" and "44100 Hz".
    dialog.Select(ResolutionList, 3);
    dialog.Select(SampleRateList, 3);

    if (record.fullscreen) dialog.Check(FullscreenCheck, true);
    // Checked whatever the record holds, so its own values for these four do not show.
    for (int always : {Sound16BitCheck, StereoCheck, BilinearCheck, MipmapCheck}) dialog.Check(always, true);
    // Any depth other than 32 opens on the 16-bit choice.
    dialog.Check(record.colorBits == 32 ? Bpp32Radio : Bpp16Radio, true);
    dialog.Check(NoSoundCheck, record.noSound != 0);
}

void ReadDialog(SetupDialog& dialog) {
    Settings& record = *dialog.Record();

    // Scanned like the list texts always were: fields the text does not
    // provide keep their value.
    int width = static_cast<int>(record.width);
    int height = static_cast<int>(record.height);
    // "640 x 480" yields 640 and 480. With nothing selected the text is empty, the scan stores
    // nothing, and the record keeps its size.
    std::sscanf(dialog.SelectedText(ResolutionList).c_str(), "%i x %i", &width, &height);
    record.width = static_cast<uint32_t>(width);
    record.height = static_cast<uint32_t>(height);

    int rate = static_cast<int>(record.sampleRate);
    std::sscanf(dialog.SelectedText(SampleRateList).c_str(), "%i Hz", &rate);
    record.sampleRate = static_cast<uint32_t>(rate);

    // The 16-bit button alone decides; 32 also results when neither radio button is checked.
    record.colorBits = dialog.IsChecked(Bpp16Radio) ? 16 : 32;
    record.fullscreen = dialog.IsChecked(FullscreenCheck) ? 1 : 0;
    record.bilinear = dialog.IsChecked(BilinearCheck) ? 1 : 0;
    record.mipmap = dialog.IsChecked(MipmapCheck) ? 1 : 0;
    record.sound16Bit = dialog.IsChecked(Sound16BitCheck) ? 1 : 0;
    record.stereo = dialog.IsChecked(StereoCheck) ? 1 : 0;
    record.noSound = dialog.IsChecked(NoSoundCheck) ? 1 : 0;
}

}  // namespace

const DialogTemplate& SetupDialogTemplate() { return Dialog101; }

// A text width of 327 gives 327 / 26 = 12, then (12 + 1) / 2 = 6 pixels as the horizontal base
// unit.
BaseUnits BaseUnitsOf(int widthOf52Letters, int fontHeight) {
    // The average over 26 letter pairs, halved with rounding.
    return {(widthOf52Letters / 26 + 1) / 2, fontHeight};
}

// Horizontal units are quarters of the base width, vertical ones eighths of the base height. With
// base units 6 and 13, the 236 x 71 dialog becomes 354 x 115 pixels.
DialogRect ToPixels(const DialogRect& units, BaseUnits base) {
    return {MulDiv(units.x, base.x, 4), MulDiv(units.y, base.y, 8), MulDiv(units.width, base.x, 4),
            MulDiv(units.height, base.y, 8)};
}

// ------------------------------------------------------------ controls ---

SetupDialog::List& SetupDialog::ListOf(int list) { return list == SampleRateList ? sampleRates_ : resolutions_; }

const SetupDialog::List& SetupDialog::ListOf(int list) const {
    return list == SampleRateList ? sampleRates_ : resolutions_;
}

void SetupDialog::AddItem(int list, const std::string& text) { ListOf(list).items.push_back(text); }

const std::vector<std::string>& SetupDialog::Items(int list) const { return ListOf(list).items; }

// An index outside the list, including a negative one, is stored as -1 for no selection, so
// SelectedText can index the items without a further check.
void SetupDialog::Select(int list, int index) {
    List& target = ListOf(list);
    target.selected = index >= 0 && static_cast<size_t>(index) < target.items.size() ? index : -1;
}

int SetupDialog::Selected(int list) const { return ListOf(list).selected; }

std::string SetupDialog::SelectedText(int list) const {
    const List& source = ListOf(list);
    if (source.selected < 0) return {};
    return source.items[static_cast<size_t>(source.selected)].substr(0, ListTextBuffer - 1);
}

// Maps a button's id to its place in checked_, counted from Bpp16Radio, or -1 for an id that holds
// no check mark. SampleRateList is ruled out by name because the range test alone does not exclude
// it.
int SetupDialog::ButtonIndex(int button) const {
    if (button < Bpp16Radio || button > NoSoundCheck || button == SampleRateList) return -1;
    return button - Bpp16Radio;
}

// Touches this one button only and does not uncheck the other radio button; the toolkit reports
// both toggles when the user switches.
void SetupDialog::Check(int button, bool checked) {
    const int index = ButtonIndex(button);
    if (index >= 0) checked_[static_cast<size_t>(index)] = checked;
}

bool SetupDialog::IsChecked(int button) const {
    const int index = ButtonIndex(button);
    return index >= 0 && checked_[static_cast<size_t>(index)];
}

// Only records the outcome. The window code asks Ended() after each message it delivers and then
// leaves its loop.
void SetupDialog::End(int result) {
    ended_ = true;
    result_ = result;
}

// ---------------------------------------------------------- procedure ---

bool SetupDialogProc(SetupDialog& dialog, DialogMessage message, uint32_t command) {
    switch (message) {
    case DialogMessage::Init:
        FillDialog(dialog);
        return false;  // the focus was not set here
    case DialogMessage::Close:
        dialog.End(0);
        return true;
    case DialogMessage::Command:
        // Compared whole: a button click carries no notification code, so
        // any value with a high half is some other control's notification.
        if (command == GoButton) {
            // The one path that writes the record; leaving by ExitButton or Close keeps it
            // unchanged.
            ReadDialog(dialog);
            dialog.End(1);
            return true;
        }
        if (command == ExitButton) {
            dialog.End(0);
            return true;
        }
        return false;
    case DialogMessage::Other:
        return false;
    }
    return false;
}

}  // namespace setup
