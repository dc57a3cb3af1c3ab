/*
 * Gives every Settings field a start value: full screen at 640 x 480, 32-bit colour, 44100 Hz
 * sound, no letterbox.
 */
#include "system/settings.h"
#include "system/system.h"

void System::SetDefaults(Settings& settings) {
    settings.width = 640;
    settings.height = 480;
    settings.colorBits = 32;
    settings.sampleRate = 44100;
    settings.sound16Bit = 1;
    settings.stereo = 1;
    settings.bilinear = 1;
    settings.mipmap = 1;
    settings.fullscreen = 1;
    settings.noSound = 0;
    settings.letterbox = 0;
}
