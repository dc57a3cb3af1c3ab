// The scaled picture: fitting it to the screen, the viewport in the picture's
// pixels, and frame clears that keep the bars black.

#include "system/draw_area.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>

#include "system/system.h"

DrawArea FitPicture(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) return {};
    // Compare the proportions exactly: width fills when the screen is
    // relatively taller than the picture, height fills otherwise.
    const int64_t widthLimited = static_cast<int64_t>(screenWidth) * pictureHeight;
    const int64_t heightLimited = static_cast<int64_t>(screenHeight) * pictureWidth;
    DrawArea area;
    if (widthLimited < heightLimited) {
        area.width = screenWidth;
        area.height = static_cast<int>(widthLimited / pictureWidth);
    } else {
        area.height = screenHeight;
        area.width = static_cast<int>(heightLimited / pictureHeight);
    }
    area.x = (screenWidth - area.width) / 2;
    area.y = (screenHeight - area.height) / 2;
    return area;
}

void System::SetDrawArea(const DrawArea& area, int width, int height) {
    drawArea = area;
    barCount = 0;
    auto addBar = [this](int x, int y, int w, int h) {
        if (w > 0 && h > 0) bars[barCount++] = DrawArea{x, y, w, h};
    };
    addBar(0, 0, area.x, height);
    addBar(area.x + area.width, 0, width - area.x - area.width, height);
    addBar(area.x, 0, area.width, area.y);
    addBar(area.x, area.y + area.height, area.width, height - area.y - area.height);

    // Nothing the demo draws or clears may reach the bars.
    if (barCount > 0) {
        glScissor(area.x, area.y, area.width, area.height);
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    Viewport(0, 0, static_cast<int>(settings.width), static_cast<int>(settings.height));
}

void System::Viewport(int x, int y, int width, int height) {
    if (drawArea.width <= 0 || settings.width == 0 || settings.height == 0) {
        glViewport(x, y, width, height);
        return;
    }
    const double sx = static_cast<double>(drawArea.width) / settings.width;
    const double sy = static_cast<double>(drawArea.height) / settings.height;
    const long left = std::lround(x * sx);
    const long right = std::lround((static_cast<double>(x) + width) * sx);
    const long bottom = std::lround(y * sy);
    const long top = std::lround((static_cast<double>(y) + height) * sy);
    glViewport(drawArea.x + static_cast<GLint>(left), drawArea.y + static_cast<GLint>(bottom),
               static_cast<GLsizei>(right - left), static_cast<GLsizei>(top - bottom));
}

void System::Clear() {
    if (barCount > 0) {
        // The bars are cleared black whatever colour the frame clears to.
        GLfloat colour[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        for (int i = 0; i < barCount; ++i) {
            glScissor(bars[i].x, bars[i].y, bars[i].width, bars[i].height);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glScissor(drawArea.x, drawArea.y, drawArea.width, drawArea.height);
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
