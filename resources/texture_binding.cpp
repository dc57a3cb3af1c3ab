#include "resources/texture_binding.h"

#include <GL/gl.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// emscripten keeps WebGL's textures in GL.textures by name and gives out new
// names from GL.counter: a name made here is moved past, so a later
// glGenTextures never hands it out again (it would replace its texture).
EM_JS(void, roroz_make_texture_name, (int name), {
    if (GL.textures[name]) return;
    for (var i = GL.textures.length; i < name; i++) GL.textures[i] = GL.textures[i] || null;
    var texture = GLctx.createTexture();
    texture.name = name;
    GL.textures[name] = texture;
    if (GL.counter <= name) GL.counter = name + 1;
});
#endif

void BindTexture2D(uint32_t name) {
#ifdef __EMSCRIPTEN__
    if (name != 0) roroz_make_texture_name(static_cast<int>(name));
#endif
    glBindTexture(GL_TEXTURE_2D, name);
}
