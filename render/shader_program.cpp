#include "render/shader_program.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

namespace {

// GLSL ES 1.00, which Mesa's compatibility contexts compile as they are and
// WebGL 1 takes: loops with constant bounds, no inverse(), precision stated.
// The lighting is the fixed-function pipeline's for what the engine sets:
// no emission, no specular (the material's stays black), light ambient
// black, so a vertex gets the scene ambient times the material's ambient
// plus, per light, attenuation * max(N.L, 0) * light diffuse * material
// diffuse, clamped; alpha is the material diffuse's.
const char* const kVertexSource = R"(#version 100
attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
uniform mat4 u_modelView;
uniform mat3 u_normalMatrix;
uniform bool u_lighting;
uniform bool u_twoSided;
uniform int u_lightCount;
uniform vec4 u_lightPosition[7];
uniform vec3 u_lightDiffuse[7];
uniform vec3 u_lightAttenuation[7];
uniform vec3 u_sceneColour;
uniform vec4 u_diffuse;
uniform vec4 u_colour;
varying vec4 v_front;
varying vec4 v_back;
varying vec2 v_texCoord;

vec4 Lit(vec3 eye, vec3 normal) {
    vec3 sum = u_sceneColour;
    for (int i = 0; i < 7; ++i) {
        if (i < u_lightCount) {
            vec4 light = u_lightPosition[i];
            vec3 toLight;
            float attenuation = 1.0;
            if (light.w == 0.0) {
                toLight = normalize(light.xyz);
            } else {
                vec3 offset = light.xyz / light.w - eye;
                float distance = length(offset);
                toLight = offset / distance;
                vec3 k = u_lightAttenuation[i];
                attenuation = 1.0 / (k.x + k.y * distance + k.z * distance * distance);
            }
            sum += attenuation * max(dot(normal, toLight), 0.0) * u_lightDiffuse[i] * u_diffuse.rgb;
        }
    }
    return clamp(vec4(sum, u_diffuse.a), 0.0, 1.0);
}

void main() {
    vec4 eye = u_modelView * vec4(a_position, 1.0);
    gl_Position = u_projection * eye;
    v_texCoord = a_texCoord;
    if (u_lighting) {
        vec3 normal = normalize(u_normalMatrix * a_normal);
        v_front = Lit(eye.xyz / eye.w, normal);
        v_back = u_twoSided ? Lit(eye.xyz / eye.w, -normal) : v_front;
    } else {
        v_front = clamp(u_colour, 0.0, 1.0);
        v_back = v_front;
    }
}
)";

const char* const kFragmentSource = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform bool u_texturing;
uniform bool u_alphaTest;
uniform sampler2D u_texture;
varying vec4 v_front;
varying vec4 v_back;
varying vec2 v_texCoord;

void main() {
    vec4 colour = gl_FrontFacing ? v_front : v_back;
    if (u_texturing) colour *= texture2D(u_texture, v_texCoord);
    if (u_alphaTest && colour.a <= 0.0) discard;
    gl_FragColor = colour;
}
)";

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    else
        glGetShaderInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

GLuint Compile(GLenum kind, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

ShaderProgram BuildShaderProgram(std::string& error) {
    ShaderProgram built;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexSource, error);
    if (!vertex) return built;
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentSource, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return built;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, PositionAttribute, "a_position");
    glBindAttribLocation(program, NormalAttribute, "a_normal");
    glBindAttribLocation(program, TexCoordAttribute, "a_texCoord");
    glLinkProgram(program);
    // The program keeps what it needs; the shaders go with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        error = "link: " + InfoLog(program, true);
        glDeleteProgram(program);
        return built;
    }
    built.program = program;
    const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    built.projection = at("u_projection");
    built.modelView = at("u_modelView");
    built.normalMatrix = at("u_normalMatrix");
    built.lighting = at("u_lighting");
    built.twoSided = at("u_twoSided");
    built.lightCount = at("u_lightCount");
    built.lightPosition = at("u_lightPosition");
    built.lightDiffuse = at("u_lightDiffuse");
    built.lightAttenuation = at("u_lightAttenuation");
    built.sceneColour = at("u_sceneColour");
    built.diffuse = at("u_diffuse");
    built.colour = at("u_colour");
    built.texturing = at("u_texturing");
    built.alphaTest = at("u_alphaTest");
    built.texture = at("u_texture");
    return built;
}
