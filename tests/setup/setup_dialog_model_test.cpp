// The setup dialog's rules, driven through its dialog procedure as the
// window system would drive it, without any display.

#include "system/setup/setup_dialog_model.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "system/system.h"

namespace {

using namespace setup;

Settings Defaults() {
    Settings settings;
    System::SetDefaults(settings);
    return settings;
}

auto Fields(const Settings& s) {
    return std::tie(s.width, s.height, s.colorBits, s.sampleRate, s.sound16Bit, s.stereo, s.bilinear, s.mipmap,
                    s.fullscreen, s.noSound, s.letterbox);
}

// The dialog opened on `record`, as its window has just been created.
SetupDialog Open(Settings& record) {
    SetupDialog dialog(&record);
    dialog.desktop = {0, 0, 640, 480};
    dialog.window = {0, 0, 300, 100};
    EXPECT_FALSE(SetupDialogProc(dialog, DialogMessage::Init)) << "the procedure sets no focus";
    EXPECT_FALSE(dialog.Ended());
    return dialog;
}

const std::vector<std::string> Resolutions = {"320 x 200", "320 x 240", "640 x 400",
                                              "640 x 480", "800 x 600", "1024 x 768"};
const std::vector<std::string> SampleRates = {"8000 Hz", "11025 Hz", "22050 Hz", "44100 Hz", "48000 Hz"};

struct FillCase {
    const char* name;
    Settings record;
    bool fullscreen, bpp16, noSound;
};

TEST(SetupDialogFill, ListsOpenOnTheirFourthItemAndSwitchesFollowTheRecord) {
    Settings defaults = Defaults();
    // 800 x 600 at 22050 Hz, 16 bits, windowed, no sound, stored-only switches off.
    Settings other = {800, 600, 16, 22050, 0, 0, 0, 0, 0, 1, 1};
    Settings odd = defaults;
    odd.colorBits = 24;  // anything but 32 shows as 16
    const FillCase cases[] = {
        {"defaults", defaults, true, false, false},
        {"800x600 windowed 16-bit no sound", other, false, true, true},
        {"24 bits", odd, true, true, false},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Settings record = c.record;
        SetupDialog dialog = Open(record);
        EXPECT_EQ(dialog.Items(ResolutionList), Resolutions);
        EXPECT_EQ(dialog.Items(SampleRateList), SampleRates);
        EXPECT_EQ(dialog.SelectedText(ResolutionList), "640 x 480");
        EXPECT_EQ(dialog.SelectedText(SampleRateList), "44100 Hz");
        EXPECT_EQ(dialog.IsChecked(FullscreenCheck), c.fullscreen);
        EXPECT_EQ(dialog.IsChecked(Bpp16Radio), c.bpp16);
        EXPECT_EQ(dialog.IsChecked(Bpp32Radio), !c.bpp16);
        EXPECT_EQ(dialog.IsChecked(NoSoundCheck), c.noSound);
        for (int always : {Sound16BitCheck, StereoCheck, BilinearCheck, MipmapCheck})
            EXPECT_TRUE(dialog.IsChecked(always)) << always;
        EXPECT_EQ(Fields(record), Fields(c.record)) << "opening the dialog writes nothing";
    }
}

TEST(SetupDialogFill, CentresTheWindowOnTheDesktopByHalving) {
    struct Case {
        DialogRect desktop, window;
        int x, y;
    };
    const Case cases[] = {
        {{0, 0, 640, 480}, {0, 0, 354, 115}, 143, 183},
        {{0, 0, 1023, 767}, {0, 0, 101, 51}, 511 - 50, 383 - 25},    // odd sizes lose their half pixel
        {{0, 0, 320, 200}, {0, 0, 401, 301}, 160 - 200, 100 - 150},  // larger than the desktop
    };
    for (const Case& c : cases) {
        Settings record = Defaults();
        SetupDialog dialog(&record);
        dialog.desktop = c.desktop;
        dialog.window = c.window;
        SetupDialogProc(dialog, DialogMessage::Init);
        EXPECT_EQ(dialog.window, (DialogRect{c.x, c.y, c.window.width, c.window.height}));
    }
}

TEST(SetupDialogGo, UntouchedWritesTheShownChoices) {
    Settings other = {800, 600, 32, 22050, 0, 0, 0, 0, 1, 0, 1};
    Settings windowed16 = {1024, 768, 16, 8000, 1, 1, 1, 1, 0, 1, 0};
    struct Case {
        const char* name;
        Settings record;
        Settings expected;
    };
    const Case cases[] = {
        {"defaults", Defaults(), Defaults()},
        {"800x600 at 22050 Hz, stored-only switches off, letterbox on",
         other,
         {640, 480, 32, 44100, 1, 1, 1, 1, 1, 0, 1}},
        {"windowed, 16 bits, no sound", windowed16, {640, 480, 16, 44100, 1, 1, 1, 1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings record = c.record;
        SetupDialog dialog = Open(record);
        EXPECT_TRUE(SetupDialogProc(dialog, DialogMessage::Command, GoButton));
        EXPECT_TRUE(dialog.Ended());
        EXPECT_EQ(dialog.Result(), 1);
        EXPECT_EQ(Fields(record), Fields(c.expected));
    }
}

TEST(SetupDialogGo, ReadsBackEveryChangedControl) {
    // Every list item scans into its numbers.
    const std::tuple<int, uint32_t, uint32_t> sizes[] = {{0, 320, 200}, {1, 320, 240}, {2, 640, 400},
                                                         {3, 640, 480}, {4, 800, 600}, {5, 1024, 768}};
    const std::pair<int, uint32_t> rates[] = {{0, 8000}, {1, 11025}, {2, 22050}, {3, 44100}, {4, 48000}};
    for (const auto& [index, width, height] : sizes) {
        for (const auto& [rateIndex, rate] : rates) {
            Settings record = Defaults();
            SetupDialog dialog = Open(record);
            dialog.Select(ResolutionList, index);
            dialog.Select(SampleRateList, rateIndex);
            ASSERT_TRUE(SetupDialogProc(dialog, DialogMessage::Command, GoButton));
            EXPECT_EQ(record.width, width);
            EXPECT_EQ(record.height, height);
            EXPECT_EQ(record.sampleRate, rate);
        }
    }

    // Each switch on its own, turned the other way.
    struct Switch {
        int control;
        uint8_t Settings::*field;
    };
    const Switch switches[] = {{FullscreenCheck, &Settings::fullscreen}, {BilinearCheck, &Settings::bilinear},
                               {MipmapCheck, &Settings::mipmap},         {Sound16BitCheck, &Settings::sound16Bit},
                               {StereoCheck, &Settings::stereo},         {NoSoundCheck, &Settings::noSound}};
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.control);
        Settings record = Defaults();
        SetupDialog dialog = Open(record);
        const bool shown = dialog.IsChecked(s.control);
        dialog.Check(s.control, !shown);
        ASSERT_TRUE(SetupDialogProc(dialog, DialogMessage::Command, GoButton));
        Settings expected = Defaults();
        expected.*s.field = shown ? 0 : 1;
        EXPECT_EQ(Fields(record), Fields(expected));
    }

    // The colour depth follows "&16 BPP" alone.
    const std::tuple<bool, bool, uint32_t> depths[] = {{true, false, 16}, {false, true, 32}, {false, false, 32}};
    for (const auto& [bpp16, bpp32, bits] : depths) {
        Settings record = Defaults();
        SetupDialog dialog = Open(record);
        dialog.Check(Bpp16Radio, bpp16);
        dialog.Check(Bpp32Radio, bpp32);
        ASSERT_TRUE(SetupDialogProc(dialog, DialogMessage::Command, GoButton));
        EXPECT_EQ(record.colorBits, bits);
    }
}

TEST(SetupDialogEnd, ExitAndCloseLeaveTheRecordAndReturnZero) {
    const std::pair<DialogMessage, uint32_t> endings[] = {{DialogMessage::Command, ExitButton},
                                                          {DialogMessage::Close, 0}};
    for (const auto& [message, command] : endings) {
        Settings record = {800, 600, 16, 22050, 0, 1, 0, 1, 0, 1, 1};
        const Settings before = record;
        SetupDialog dialog = Open(record);
        // What the user changed before leaving is dropped.
        dialog.Select(ResolutionList, 5);
        dialog.Check(FullscreenCheck, true);
        dialog.Check(NoSoundCheck, false);
        EXPECT_TRUE(SetupDialogProc(dialog, message, command));
        EXPECT_TRUE(dialog.Ended());
        EXPECT_EQ(dialog.Result(), 0);
        EXPECT_EQ(Fields(record), Fields(before));
    }
}

TEST(SetupDialogEnd, OtherCommandsAndMessagesAreNotHandled) {
    // Commands are compared whole: a notification code in the upper half
    // makes even the ids of the two buttons someone else's.
    const std::pair<DialogMessage, uint32_t> ignored[] = {
        {DialogMessage::Command, 0},
        {DialogMessage::Command, 3},
        {DialogMessage::Command, 1000},
        {DialogMessage::Command, (1u << 16) | GoButton},
        {DialogMessage::Command, (1u << 16) | ExitButton},
        {DialogMessage::Other, GoButton},
    };
    for (const auto& [message, command] : ignored) {
        SCOPED_TRACE(command);
        Settings record = {800, 600, 16, 22050, 0, 1, 0, 1, 0, 1, 1};
        const Settings before = record;
        SetupDialog dialog = Open(record);
        EXPECT_FALSE(SetupDialogProc(dialog, message, command));
        EXPECT_FALSE(dialog.Ended());
        EXPECT_EQ(Fields(record), Fields(before));
    }
}

TEST(SetupDialogTemplate, PixelSizesFollowTheFontsBaseUnits) {
    // MS Sans Serif 8 at 96 dpi: 52 letters in 312 pixels, 13 pixels high.
    const BaseUnits sansSerif = BaseUnitsOf(312, 13);
    EXPECT_EQ(sansSerif.x, 6);
    EXPECT_EQ(sansSerif.y, 13);
    const std::pair<DialogRect, DialogRect> cases[] = {
        {SetupDialogTemplate().rect, {0, 0, 354, 115}},
        {{119, 53, 50, 14}, {179, 86, 75, 23}},  // "&Go!": halves round up
        {{9, 11, 34, 8}, {14, 18, 51, 13}},
    };
    for (const auto& [units, pixels] : cases) EXPECT_EQ(ToPixels(units, sansSerif), pixels);
}

TEST(SetupDialogTemplate, ControlsLieInsideTheDialogWithDistinctMnemonics) {
    const DialogTemplate& form = SetupDialogTemplate();
    std::set<char> mnemonics;
    for (const ControlTemplate& control : form.controls) {
        SCOPED_TRACE(control.text);
        EXPECT_GE(control.rect.x, 0);
        EXPECT_GE(control.rect.y, 0);
        EXPECT_LE(control.rect.x + control.rect.width, form.rect.width);
        // A drop-down list's height counts its open list, which may leave the dialog.
        if (control.kind != ControlKind::DropDownList) {
            EXPECT_LE(control.rect.y + control.rect.height, form.rect.height);
        }
        const std::string text = control.text;
        const size_t amp = text.find('&');
        if (amp != std::string::npos && amp + 1 < text.size()) {
            EXPECT_TRUE(mnemonics.insert(static_cast<char>(std::tolower(text[amp + 1]))).second)
                << "a mnemonic letter used twice cannot reach both controls";
        }
    }
    EXPECT_EQ(mnemonics.size(), 11u);
}

}  // namespace
