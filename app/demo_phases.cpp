/*
 * Runs each phase as a loop over a PhaseHost, which supplies clock, music position and drawing.
 * Title, flicker and cube loops end on the music's order, the timed scene and credits on the
 * clock, and a quit request ends any of them.
 */
#include "app/demo_phases.h"

namespace {

// Position 0x00080003 is order 3, row 8; its bits 16 to 18 are clear, so FlashRow is true as well.
uint32_t MusicOrder(PhaseHost& host) { return host.MusicPosition() & 0xFFFF; }

// Rows whose number is a multiple of 8 flash.
bool FlashRow(PhaseHost& host) { return (host.MusicPosition() & 0x70000) == 0; }

constexpr float FlickerSwitchFrames = 4;
constexpr float CubeSceneFrames = 200;
constexpr float TimedSceneFrames = 210;
constexpr float CreditsFrames = 300;

}  // namespace

void TitleLoop(PhaseHost& host) {
    host.SetTime(0);
    while (!host.Quit() && MusicOrder(host) != 1) {
        host.ClearToBlack();
        host.DrawPicture();
        host.Swap();
    }
}

void FlickerLoop(PhaseHost& host, uint32_t firstPicture, uint32_t secondPicture, uint32_t endOrder) {
    host.SetTime(0);
    bool showingFirst = false;  // nothing bound yet: the previous picture stays until the first switch
    while (!host.Quit()) {
        host.StartFlickerFrame();
        if (host.Time() >= FlickerSwitchFrames) {
            host.BindPicture(showingFirst ? secondPicture : firstPicture);
            showingFirst = !showingFirst;
            // Restarting the clock here makes the next switch count from this one.
            host.SetTime(0);
        }
        host.DrawFlickerFrame(FlashRow(host));
        host.Swap();
        if (MusicOrder(host) == endOrder) break;
    }
}

void CubeSceneLoop(PhaseHost& host, Scene& scene, uint32_t endOrder) {
    host.SetTime(0);
    while (!host.Quit()) {
        host.ClearToBlack();
        // Read once, so the time drawn is also the time tested for the restart.
        const float t = host.Time();
        host.RenderScene(scene, t);
        // The reset comes before Swap, which advances the clock, so the next frame starts at this
        // frame's duration rather than at 0.
        if (t >= CubeSceneFrames) host.SetTime(0);
        host.Swap();
        if (MusicOrder(host) == endOrder) break;
    }
}

void TimedSceneLoop(PhaseHost& host, Scene& scene) {
    host.SetTime(0);
    while (!host.Quit()) {
        host.ClearToBlack();
        const float t = host.Time();
        host.RenderScene(scene, t);
        if (t >= TimedSceneFrames) break;  // this last frame is not shown
        host.Swap();
    }
}

void CreditsLoop(PhaseHost& host) {
    host.SetTime(0);
    while (!host.Quit()) {
        host.ClearToBlack();
        if (host.Time() >= CreditsFrames) break;
        host.DrawPicture();
        host.Swap();
    }
}
