#include "system/fixed_gl_state.h"

#include <GL/gl.h>

void SetFixedGlState() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
#ifdef __EMSCRIPTEN__
    // WebGL keeps no lighting or material state: the shader renderer starts
    // with lighting on and normalises its normals itself.
    glClearDepthf(1.0f);
#else
    glClearDepth(1.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glDisable(GL_COLOR_MATERIAL);
#endif
}
