#include "render/frame_copy.h"

#include <GL/gl.h>

#include "render/render_backend.h"
#include "scene/scene.h"

void RenderIntoTexture(Scene& scene, Camera* camera, float time, const FrameSquare& square, uint32_t glName) {
    // Straight glViewport: the square lies at its own size in window pixels,
    // also when the picture is scaled into a larger screen.
    glViewport(square.left, square.bottom, square.size, square.size);
    scene.RenderFromCamera(time, camera);

    Backend().BindTexture(glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, square.left, square.bottom, square.size, square.size);
}

void ClearColourAndDepth() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
