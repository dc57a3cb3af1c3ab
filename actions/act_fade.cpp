#include "actions/act_fade.h"

#include <GL/gl.h>

#include "loaders/lws/lws_fields.h"
#include "scene/scene_object.h"

bool ActFade::Parse(const char* arguments, FileSystem*, Scene*) {
    LineFields fields(arguments);
    fields.Int(red);
    fields.Int(green);
    fields.Int(blue);
    return true;
}

void ActFade::Render(SceneObject* owner, float) {
    if (!owner) return;
    const float alpha = owner->position.x;
    if (alpha == 0.0f) return;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(2.0f, 2.0f, 1.0f);

    const GLfloat color[4] = {static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                              static_cast<float>(blue) / 255.0f, alpha};
    glColor4fv(color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, color);

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glBegin(GL_QUADS);
    glVertex3f(-0.5f, 0.5f, 0.0f);
    glVertex3f(-0.5f, -0.5f, 0.0f);
    glVertex3f(0.5f, -0.5f, 0.0f);
    glVertex3f(0.5f, 0.5f, 0.0f);
    glEnd();

    glEnable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}
