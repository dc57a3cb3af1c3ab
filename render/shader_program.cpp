/*
 * Turns the GLSL sources below into linked programs and feeds them their uniforms.
 * BuildShaderProgram puts the same feature defines before both sources, compiles and links them,
 * and looks up a location for each entry of the uniform table. Set then uses that table to choose
 * the GL call, and compares new values with the copy kept in the ShaderProgram object, so that
 * unchanged ones cost no call. The glUniform calls write to the program in use, so this program
 * must be the current one whenever Set or SetInt is called.
 */
#include "render/shader_program.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <vector>

namespace {

// GLSL ES 1.00, which Mesa's compatibility contexts compile as they are and
// WebGL 1 takes: loops with constant bounds, no inverse(), precision stated.
// The lighting is the fixed-function pipeline's for what the engine sets:
// no emission, no specular (the material's stays black), light ambient
// black, so a vertex gets the scene ambient times the material's ambient
// plus, per light, attenuation * max(N.L, 0) * light diffuse * material
// diffuse, clamped; alpha is the material diffuse's.
// Each variant's sources begin with its feature defines.
const char* const kVertexSource = R"(
attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
uniform mat4 u_modelView;
varying vec4 v_front;
#ifdef TWO_SIDED
varying vec4 v_back;
#endif
varying vec2 v_texCoord;
#ifdef LIGHTING
uniform mat3 u_normalMatrix;
uniform int u_lightCount;
uniform vec4 u_lightPosition[7];
uniform vec3 u_lightDiffuse[7];
uniform vec3 u_lightAttenuation[7];
uniform vec3 u_sceneColour;
uniform vec4 u_diffuse;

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
#else
uniform vec4 u_colour;
#endif

void main() {
    vec4 eye = u_modelView * vec4(a_position, 1.0);
    gl_Position = u_projection * eye;
    v_texCoord = a_texCoord;
#ifdef LIGHTING
    vec3 normal = normalize(u_normalMatrix * a_normal);
    v_front = Lit(eye.xyz / eye.w, normal);
#ifdef TWO_SIDED
    v_back = Lit(eye.xyz / eye.w, -normal);
#endif
#else
    v_front = clamp(u_colour, 0.0, 1.0);
#endif
}
)";

const char* const kFragmentSource = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec4 v_front;
#ifdef TWO_SIDED
varying vec4 v_back;
#endif
varying vec2 v_texCoord;
uniform bool u_texturing;
uniform sampler2D u_texture;
uniform bool u_alphaTest;

void main() {
#ifdef TWO_SIDED
    vec4 colour = gl_FrontFacing ? v_front : v_back;
#else
    vec4 colour = v_front;
#endif
    // The lookup and the discard stay behind uniforms in every variant:
    // written unconditionally, or the discard left out where the alpha test
    // is off, llvmpipe's pictures move by a step or two of 255.
    if (u_texturing) colour *= texture2D(u_texture, v_texCoord);
    if (u_alphaTest && colour.a <= 0.0) discard;
    gl_FragColor = colour;
}
)";

// One row per uniform: the name looked up after linking, and the size that Set uses both to count
// floats and to choose the upload call.
struct UniformInfo {
    const char* name;
    int floatsPerElement;  // 16 and 9: matrices; 1: an int
};

// Indexed by ShaderUniform, so the rows must stay in the order of that enum. A row out of place
// would send values to another uniform, possibly through the wrong call.
constexpr UniformInfo kUniforms[kShaderUniforms] = {
    {"u_projection", 16},     {"u_modelView", 16},        {"u_normalMatrix", 9}, {"u_lightCount", 1},
    {"u_lightPosition", 4},   {"u_lightDiffuse", 3},      {"u_lightAttenuation", 3}, {"u_sceneColour", 3},
    {"u_diffuse", 4},         {"u_colour", 4},            {"u_texturing", 1}, {"u_texture", 1}, {"u_alphaTest", 1},
};

// The #version directive has to come before everything else in the shader, so the defines go
// between it and the body. Features 3 gives both LIGHTING and TWO_SIDED, features 0 neither.
std::string Source(unsigned features, const char* body) {
    std::string source = "#version 100\n";
    if (features & LightingFeature) source += "#define LIGHTING\n";
    if (features & TwoSidedFeature) source += "#define TWO_SIDED\n";
    return source + body;
}

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The length counts the terminating zero and is 0 when there is no log. At least one zeroed
    // char is kept, so the result is then an empty string.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    else
        glGetShaderInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

// Returns the shader, which the caller must delete, or 0 with the log in `error`. `error` is left
// alone on success.
GLuint Compile(GLenum kind, const std::string& text, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    // The log belongs to the shader object, so it is read before the delete.
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

// `count` is in elements, not floats: seven light positions are 7 * 4 = 28 floats, which is
// exactly what Held has room for. A larger count would write past the held copy.
void ShaderProgram::Set(ShaderUniform uniform, const float* values, int count) {
    const int at = location[uniform];
    // The variant has no such uniform, as with the light uniforms when unlit. Callers can
    // therefore set the same uniforms for every variant.
    if (at < 0) return;
    const int floats = count * kUniforms[uniform].floatsPerElement;
    Held& held = held_[uniform];
    // The float count is compared first, so the initial -1 never matches and the uninitialised
    // values are not read. It also tells a longer array from a shorter one with the same
    // beginning: two light positions are 8 floats, three are 12.
    if (held.floats == floats && std::memcmp(held.values, values, floats * sizeof(float)) == 0) return;
    held.floats = floats;
    std::memcpy(held.values, values, floats * sizeof(float));
    switch (kUniforms[uniform].floatsPerElement) {
    // Matrices go column by column; OpenGL ES 2 and WebGL 1 accept only GL_FALSE for the transpose
    // argument.
    case 16: glUniformMatrix4fv(at, count, GL_FALSE, values); break;
    case 9: glUniformMatrix3fv(at, count, GL_FALSE, values); break;
    case 4: glUniform4fv(at, count, values); break;
    case 3: glUniform3fv(at, count, values); break;
    // Ints, bools and the sampler's texture unit arrive as one float and are turned back here; a
    // sampler can only be set through the integer call.
    default: glUniform1i(at, static_cast<GLint>(values[0])); break;
    }
}

// Goes through Set as a float so that one held copy and one comparison serve all uniforms.
// Integers up to 2^24 survive the conversion exactly.
void ShaderProgram::SetInt(ShaderUniform uniform, int value) {
    const float asFloat = static_cast<float>(value);
    Set(uniform, &asFloat, 1);
}

ShaderProgram BuildShaderProgram(unsigned features, std::string& error) {
    ShaderProgram built;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, Source(features, kVertexSource), error);
    if (!vertex) return built;
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, Source(features, kFragmentSource), error);
    if (!fragment) {
        // Not yet attached to a program, so nothing else would release the vertex shader.
        glDeleteShader(vertex);
        return built;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Locations take effect at the next link, so they are bound before it. Fixing them lets one
    // set of vertex attribute pointers serve every variant, including the unlit one, which does
    // not read a_normal.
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
    // GL answers -1 for a uniform the linked program does not use, which Set takes as a reason to
    // skip. For an array the plain name gives the location of its first element.
    for (int u = 0; u < kShaderUniforms; ++u) built.location[u] = glGetUniformLocation(program, kUniforms[u].name);
    return built;
}
