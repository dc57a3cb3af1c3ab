#pragma once
// Where the picture of settings.width x settings.height lands in the window.
// In a window, or in a display mode of the settings' size, it is the whole
// drawable. On a display that offers no such mode the demo runs borderless at
// the desktop's size: the picture is scaled to fill the screen's height (or
// its width, on a screen taller than the picture) and centred between black
// bars.

struct DrawArea {
    int x = 0;  // pixels from the drawable's left
    int y = 0;  // pixels from the drawable's bottom
    int width = 0;
    int height = 0;
};

// The largest rectangle of the picture's proportions that fits the screen,
// centred; an empty area when any size is not positive.
DrawArea FitPicture(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight);
