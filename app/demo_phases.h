#pragma once
// The frame loops of the demo's phases: when a frame is drawn and presented,
// when a picture switches, and when a phase ends, by the engine clock and the
// position of the main music. What a frame draws comes from the host: the
// demo's host draws through render/ (demo_main.cpp); tests give one that
// records. The set-up before and after each loop stays with the demo.

#include <cstdint>

struct Scene;

class PhaseHost {
public:
    virtual ~PhaseHost() = default;

    // The run flags are set: every loop ends at the top of its next frame.
    virtual bool Quit() = 0;
    // The main music's position: the order in bits 0-15, the row from bit 16.
    virtual uint32_t MusicPosition() = 0;
    // The engine clock, in engine frames.
    virtual float Time() = 0;
    virtual void SetTime(float time) = 0;

    // Clear colour black, then clear.
    virtual void ClearToBlack() = 0;
    // Presents the frame; the clock advances by the frame's real time.
    virtual void Swap() = 0;
    // Title and credits: the bound picture, opaque.
    virtual void DrawPicture() = 0;
    // Flicker frames: the model-view matrix reset, a picture bound by its GL
    // name, and the frame itself (white clear and half alpha on a flash row).
    virtual void StartFlickerFrame() = 0;
    virtual void BindPicture(uint32_t glName) = 0;
    virtual void DrawFlickerFrame(bool flash) = 0;
    virtual void RenderScene(Scene& scene, float time) = 0;
};

// Each loop starts the clock at 0 and tests the run flags at the top of every
// frame.

// Until order 1; the order is tested before the first frame too.
void TitleLoop(PhaseHost& host);
// Two pictures alternating every 4 engine frames (the first after the first
// 4), a white flash on every eighth row; leaves after the swap at which the
// order equals `endOrder` exactly, so it always shows at least one frame.
void FlickerLoop(PhaseHost& host, uint32_t firstPicture, uint32_t secondPicture, uint32_t endOrder);
// The scene restarted every 200 engine frames, until the order is `endOrder`
// after a swap.
void CubeSceneLoop(PhaseHost& host, Scene& scene, uint32_t endOrder);
// The scene for 210 engine frames; the frame drawn at 210 is not presented.
void TimedSceneLoop(PhaseHost& host, Scene& scene);
// The bound picture for 300 engine frames; the loop leaves after the clear of
// the frame at 300.
void CreditsLoop(PhaseHost& host);
