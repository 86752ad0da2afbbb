/*
 * Keeps the GLSL 3.30 sources for meshes, backdrop, blob shadows, particles, world labels and UI,
 * and turns a vertex and fragment pair into a linked program. CompileProgram sends both sources
 * through CompileStage, links the results and returns one program name, or 0 with a message. The
 * two stages of a pair meet only through their `out` and `in` names and types, so a change to one
 * must be made in the other. Attribute slots are fixed by `layout(location)`, so the vertex arrays
 * set up for a program must use the same numbers. Compiling needs a current GL context.
 */
#include "platform/gl/gl_shaders.h"

#include <fmt/format.h>

namespace fl::gl {

// Meshes: per-vertex position, normal and three blend-shape deltas (the third moves positions
// only); per-instance model matrix, normal matrix columns, colour and (weight0, weight1,
// glossiness, weight2). That is all sixteen attribute slots GL 3.3 guarantees. The same source
// without the blend shapes draws every instance whose weights are all 0, nearly all of them:
// five attributes fewer to fetch per vertex is a sixth of a software renderer's vertex work.
namespace {
// The shared mesh body has no `#version` line because that must come first in a source; the two
// strings built from it below put it in front. `iModel` is a mat4 and fills slots 7 to 10. The
// per-instance slots are the same with and without blend shapes, so one instance layout fits both
// variants. Weights are percentages: 50 becomes 0.5, and values outside 0..100 are clamped. With
// w2 = 1 and a third delta 0.2 long, cavity is 0.6, so 40% of the colour and gloss remain. The
// normal leaves here unnormalised, as the fragment shader normalises it.
const char* const kMeshVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
#if BLEND_SHAPES
layout(location = 2) in vec3 aShape0Position;
layout(location = 3) in vec3 aShape0Normal;
layout(location = 4) in vec3 aShape1Position;
layout(location = 5) in vec3 aShape1Normal;
layout(location = 6) in vec3 aShape2Position;
#endif
layout(location = 7) in mat4 iModel;
layout(location = 11) in vec3 iNormal0;
layout(location = 12) in vec3 iNormal1;
layout(location = 13) in vec3 iNormal2;
layout(location = 14) in vec4 iColor;
layout(location = 15) in vec4 iParams;
uniform mat4 uViewProjection;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec4 vColor;
out float vGloss;
void main() {
#if BLEND_SHAPES
    float w0 = clamp(iParams.x, 0.0, 100.0) * 0.01;
    float w1 = clamp(iParams.y, 0.0, 100.0) * 0.01;
    float w2 = clamp(iParams.w, 0.0, 100.0) * 0.01;
    vec3 p = aPosition + w0 * aShape0Position + w1 * aShape1Position + w2 * aShape2Position;
    vec3 n = aNormal + w0 * aShape0Normal + w1 * aShape1Normal;
    // The third shape carves a cavity (the face's mouth); shade its inside dark, as a normal
    // delta alone would not.
    float cavity = w2 * clamp(length(aShape2Position) * 3.0, 0.0, 0.85);
#else
    vec3 p = aPosition;
    vec3 n = aNormal;
    float cavity = 0.0;
#endif
    vec4 world = iModel * vec4(p, 1.0);
    vWorldPosition = world.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * n;
    vColor = vec4(iColor.rgb * (1.0 - cavity), iColor.a);
    vGloss = clamp(iParams.z, 0.0, 1.0) * (1.0 - cavity);
    gl_Position = uViewProjection * world;
}
)";
}  // namespace
// Joined at start-up from the version line, the switch and the body, in that order. This is a
// std::string with a run-time initialiser, so a static object in another source file must not
// compile it before main: it might not be built yet. The body is a plain pointer to a literal and
// is ready by then.
const std::string kMeshVertexShader = std::string("#version 330 core\n#define BLEND_SHAPES 1\n") + kMeshVertexBody;
// With every weight at 0 the two variants compute the same position, normal and colour, so an
// instance can move between them without a visible jump. An instance with a non-zero weight must
// use the other one, since this one ignores the weights and would draw the rest shape.
const std::string kMeshPlainVertexShader = std::string("#version 330 core\n#define BLEND_SHAPES 0\n") + kMeshVertexBody;

// Toy-like shading: wrapped diffuse so the shadow side stays colourful, a sky/ground ambient,
// and for glossy surfaces a tight highlight plus a sky-tinted rim like a sugar glaze.
const char* const kMeshFragmentShader = R"(#version 330 core
in vec3 vWorldPosition;
in vec3 vNormal;
in vec4 vColor;
in float vGloss;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSkyColor;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;  // near, far; far <= near: no fog
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPosition - vWorldPosition);
    float ndl = dot(n, uToLight);
    float wrapped = clamp((ndl + 0.3) / 1.3, 0.0, 1.0);
    vec3 ambient = uAmbient * mix(0.8, 1.1, n.y * 0.5 + 0.5);
    vec3 color = vColor.rgb * (ambient + uLightColor * wrapped);
    vec3 h = normalize(uToLight + v);
    float shininess = mix(12.0, 90.0, vGloss);
    float specular = pow(max(dot(n, h), 0.0), shininess) * vGloss * 0.7 * step(0.0, ndl);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * vGloss * 0.3;
    color += uLightColor * specular + uSkyColor * rim;
    color = min(color, vec3(1.0));
    if (uFogRange.y > uFogRange.x) {
        float f = clamp((length(uCameraPosition - vWorldPosition) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        color = mix(color, uFogColor, f * f * (3.0 - 2.0 * f));
    }
    fragColor = vec4(color, vColor.a);
}
)";

// The backdrop: one triangle over the whole screen; each pixel's view ray decides whether it
// sees sky (a gradient with two rows of hills on the horizon) or the flat ground below it (the
// background colour with big soft dots that scroll past, fading into the horizon haze).
const char* const kSkyVertexShader = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vNdc = p;
    // On the far plane: drawn after the opaque meshes, it fills only the pixels none of them
    // covered, which on a run is a small part of the screen.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The ray runs through the pixel's far-plane point. Seen from 5 above the ground with dir.y =
// -0.5, it lands at t = 10; the -1e-4 limit keeps that division away from zero. Dots sit in cells
// 7 units wide, shifted by up to 0.2 with a radius of up to 0.24, so they reach 0.44 at most and
// never cross the cell edge at 0.5. Larger values would cut them off. Whole numbers multiply the
// angle in the hill sines, so the outline meets itself where atan wraps. Far hills are mixed in
// first so the near row covers them.
const char* const kSkyFragmentShader = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uHills;
uniform vec3 uGround;
uniform vec3 uGroundDots;
uniform float uGroundY;
uniform vec2 uFogRange;
out vec4 fragColor;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    float below = uCameraPosition.y - uGroundY;
    vec3 color;
    if (dir.y < -1e-4 && below > 0.0) {
        float t = below / -dir.y;
        vec2 p = uCameraPosition.xz + dir.xz * t;
        vec2 cell = floor(p / 7.0);
        vec2 local = fract(p / 7.0) - 0.5 + (vec2(Hash(cell), Hash(cell + 17.0)) - 0.5) * 0.4;
        float r = 0.16 + 0.08 * Hash(cell + 5.0);
        float d = length(local) - r;
        float aa = fwidth(d) + 1e-4;
        float dots = (1.0 - smoothstep(-aa, aa, d)) * (1.0 - smoothstep(0.4, 0.8, aa * 20.0));
        color = mix(uGround, uGroundDots, dots);
        float f = clamp((t - uFogRange.x) / max(1.0, (uFogRange.y - uFogRange.x) * 1.6), 0.0, 1.0);
        color = mix(color, uHorizon, f);
    } else {
        float up = max(dir.y, 0.0);
        color = mix(uHorizon, uZenith, pow(clamp(up / 0.55, 0.0, 1.0), 0.8));
        float a = atan(dir.x, dir.z);
        float farHills = 0.05 + 0.022 * sin(a * 5.0 + 1.3) + 0.012 * sin(a * 11.0 + 0.4);
        float nearHills = 0.028 + 0.016 * sin(a * 8.0 + 2.1) + 0.008 * sin(a * 19.0 + 1.0);
        float aa = fwidth(up) + 1e-4;
        color = mix(color, mix(uHills, uHorizon, 0.45), 1.0 - smoothstep(farHills - aa, farHills + aa, up));
        color = mix(color, uHills, 1.0 - smoothstep(nearHills - aa, nearHills + aa, up));
    }
    fragColor = vec4(color, 1.0);
}
)";

// Blob shadows: a flat disc on the ground per instance, darkening what is under it.
const char* const kShadowVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCenterRadius;
layout(location = 2) in float iStrength;
uniform mat4 uViewProjection;
out vec2 vUv;
out float vStrength;
void main() {
    vec3 world = iCenterRadius.xyz + vec3(aCorner.x, 0.0, aCorner.y) * (2.0 * iCenterRadius.w) + vec3(0.0, 0.02, 0.0);
    vUv = aCorner * 2.0;
    vStrength = iStrength;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The vertex stage doubles the corner, so d is 1 at the disc's radius. Strength is full out to
// 0.35 and fades to nothing at 1: with strength 0.4, d = 0.675 is halfway and gives alpha 0.2. The
// colour is black, so the darkening comes wholly from alpha and needs blending on. The discard
// drops the quad's corners, where nothing would show.
const char* const kShadowFragmentShader = R"(#version 330 core
in vec2 vUv;
in float vStrength;
out vec4 fragColor;
void main() {
    float d = length(vUv);
    float a = vStrength * (1.0 - smoothstep(0.35, 1.0, d));
    if (a <= 0.002) discard;
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// Particles: a unit quad per instance, spread along the camera's right and up axes.
const char* const kParticleVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec3 world = iPositionSize.xyz + (aCorner.x * uCameraRight + aCorner.y * uCameraUp) * iPositionSize.w;
    vUv = aCorner * 2.0;
    vColor = iColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* const kParticleFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vUv);
    float a = 1.0 - smoothstep(0.55, 1.0, d);
    if (a <= 0.0) discard;
    vec3 c = mix(vColor.rgb, vec3(1.0), 0.35 * (1.0 - smoothstep(0.0, 0.5, d)));
    fragColor = vec4(c, vColor.a * a);
}
)";

// World labels: a textured quad spanned by two world axes (camera-facing or the label's own).
const char* const kBillboardTextVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProjection;
uniform vec3 uOrigin;
uniform vec3 uAxisX;
uniform vec3 uAxisY;
out vec2 vUv;
void main() {
    vec3 world = uOrigin + aCorner.x * uAxisX + aCorner.y * uAxisY;
    vUv = vec2(aCorner.x + 0.5, 0.5 - aCorner.y);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The texture supplies coverage only, in its red channel, while the colour comes from a uniform,
// so the same text texture can be drawn in different colours. At full label alpha the smallest
// non-zero 8-bit coverage, 1/255 or about 0.0039, still passes the 0.003 test; at half alpha it is
// 0.002 and is dropped.
const char* const kBillboardTextFragmentShader = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    float a = texture(uTexture, vUv).r * uColor.a;
    if (a <= 0.003) discard;
    fragColor = vec4(uColor.rgb, a);
}
)";

// UI: one vertex stream for rects, sprites and text. Positions are window pixels.
// aParams: corner radius (px), fill amount, fill code (method + 4 when filling from the end
// + 8 x radial origin), sprite.
// aKind: 0 shape, 1 text texture.
const char* const kUiVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aSize;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aParams;
layout(location = 5) in float aKind;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec2 vSize;
out vec4 vColor;
out vec4 vParams;
out float vKind;
void main() {
    vUv = aUv;
    vSize = aSize;
    vColor = aColor;
    vParams = aParams;
    vKind = aKind;
    vec2 ndc = aPosition / uScreenSize * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// The sprites are signed distance fields in a [-1, 1] square with y up; `unit` converts their
// distances to pixels so every edge gets one pixel of anti-aliasing at any size.
const char* const kUiFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec2 vSize;
in vec4 vColor;
in vec4 vParams;
in float vKind;
uniform sampler2D uTexture;
out vec4 fragColor;

float RoundBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float Segment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float t = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * t);
}
float Heart(vec2 p) {
    // A diamond with two circles on its upper edges.
    const float h = 0.8;
    p.y += 0.083;
    p.x = abs(p.x);
    float diamond = (p.x + abs(p.y) - h) * 0.70710678;
    float lobe = length(p - vec2(h * 0.5, h * 0.5)) - h * 0.70710678;
    return min(diamond, lobe);
}
float Star(vec2 p, float outer, float inner) {
    const float sector = 1.25663706;  // 2 pi / 5
    float a = atan(p.x, p.y);
    a = abs(mod(a + sector * 0.5, sector) - sector * 0.5);
    vec2 q = length(p) * vec2(sin(a), cos(a));
    vec2 tip = vec2(0.0, outer);
    vec2 notch = inner * vec2(sin(sector * 0.5), cos(sector * 0.5));
    vec2 e = notch - tip, w = q - tip;
    float t = clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
    float d = length(w - e * t);
    return (e.x * w.y - e.y * w.x) < 0.0 ? -d : d;
}
float Speaker(vec2 p) {
    float body = RoundBox(p - vec2(-0.55, 0.0), vec2(0.17, 0.22), 0.04);
    float slope = 0.9;
    float cone = max(max(-0.45 - p.x, p.x + 0.02),
                     (abs(p.y) - 0.2 - (p.x + 0.45) * slope) / sqrt(1.0 + slope * slope));
    float shape = min(body, cone);
    vec2 c = vec2(0.02, 0.0);
    float cut = (abs(p.y) - (p.x - c.x) * 1.1) * 0.67;
    float wave1 = max(abs(length(p - c) - 0.36) - 0.07, cut);
    float wave2 = max(abs(length(p - c) - 0.66) - 0.07, cut);
    return min(shape, min(wave1, wave2));
}
float Note(vec2 p) {
    float head1 = length((p - vec2(-0.42, -0.52)) * vec2(1.0, 1.25)) - 0.24;
    float head2 = length((p - vec2(0.48, -0.38)) * vec2(1.0, 1.25)) - 0.24;
    float stem1 = Segment(p, vec2(-0.2, -0.5), vec2(-0.2, 0.58)) - 0.065;
    float stem2 = Segment(p, vec2(0.7, -0.36), vec2(0.7, 0.74)) - 0.065;
    float beam = Segment(p, vec2(-0.2, 0.6), vec2(0.7, 0.76)) - 0.12;
    return min(min(head1, head2), min(min(stem1, stem2), beam));
}
float Phone(vec2 p) {
    float frame = abs(RoundBox(p, vec2(0.3, 0.58), 0.1)) - 0.06;
    float button = length(p - vec2(0.0, -0.42)) - 0.05;
    float d = min(frame, button);
    for (int side = 0; side < 2; ++side) {
        float s = side == 0 ? 1.0 : -1.0;
        d = min(d, Segment(p, vec2(0.5 * s, -0.24), vec2(0.5 * s, 0.24)) - 0.05);
        d = min(d, Segment(p, vec2(0.7 * s, -0.14), vec2(0.7 * s, 0.14)) - 0.05);
    }
    return d;
}

void main() {
    if (vKind > 0.5) {
        fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r);
        return;
    }
    vec2 px = (vUv - 0.5) * vSize;  // pixels from the centre, y down
    int sprite = int(vParams.w + 0.5);
    vec3 rgb = vec3(1.0);
    float alpha;
    if (sprite == 0) {
        float r = clamp(vParams.x, 0.0, 0.5 * min(vSize.x, vSize.y));
        alpha = clamp(0.5 - RoundBox(px, vSize * 0.5, r), 0.0, 1.0);
    } else {
        float unit = 0.5 * min(vSize.x, vSize.y);
        vec2 p = vec2(px.x, -px.y) / unit;
        float d;
        if (sprite == 1) {
            // Gold coin: darker rim, an engraved inner ring and a soft highlight.
            float r = length(p);
            d = r - 0.97;
            vec3 gold = vec3(1.0, 0.8, 0.2);
            vec3 deep = vec3(0.88, 0.56, 0.08);
            float rim = smoothstep(0.84 - 1.0 / unit, 0.84 + 1.0 / unit, r);
            float ring = 1.0 - smoothstep(0.045 - 1.0 / unit, 0.045 + 1.0 / unit, abs(r - 0.64));
            rgb = mix(gold, deep, max(rim, ring));
            rgb = mix(rgb, vec3(1.0, 0.95, 0.65), 0.45 * (1.0 - smoothstep(0.0, 0.45, length(p - vec2(-0.3, 0.32)))));
        } else if (sprite == 2) {
            d = length(p) - 0.97;
        } else if (sprite == 3) {
            d = Heart(p);
        } else if (sprite == 4) {
            d = Star(p, 0.98, 0.42);
        } else if (sprite == 5) {
            d = Speaker(p);
        } else if (sprite == 6) {
            d = Note(p);
        } else {
            d = Phone(p);
        }
        alpha = clamp(0.5 - d * unit, 0.0, 1.0);
    }

    float fill = clamp(vParams.y, 0.0, 1.0);
    if (fill < 1.0) {
        int code = int(vParams.z + 0.5);
        int method = code & 3;
        bool fromEnd = (code & 4) != 0;
        float origin = float(code >> 3) * 1.57079633;
        float cover;
        if (method == 0) {
            float t = fromEnd ? 1.0 - vUv.x : vUv.x;
            cover = clamp((fill - t) * vSize.x + 0.5, 0.0, 1.0);
        } else if (method == 1) {
            float t = fromEnd ? vUv.y : 1.0 - vUv.y;
            cover = clamp((fill - t) * vSize.y + 0.5, 0.0, 1.0);
        } else {
            vec2 q = vUv - 0.5;
            float a = atan(q.x, -q.y);  // clockwise from 12 o'clock on a y-down screen
            float t = fromEnd ? origin - a : a - origin;
            t = mod(t, 6.28318531);
            cover = t / 6.28318531 <= fill ? 1.0 : 0.0;
        }
        alpha *= cover;
    }
    if (alpha <= 0.0) discard;
    fragColor = vec4(rgb * vColor.rgb, vColor.a * alpha);
}
)";

namespace {

// Returns a shader the caller must delete, or 0, which GL never uses as a shader name. `log` is
// written only on failure, so it can't serve as the test for success.
GLuint CompileStage(GLenum stage, const char* source, std::string& log) {
    GLuint shader = glCreateShader(stage);
    // A null length array tells GL that the source ends at its NUL. GL copies the text here, so
    // the string need not outlive the call.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    // Starts as a failure, so a status query that GL rejects, leaving `ok` untouched, takes the
    // error path.
    GLint ok = GL_FALSE;
    // glCompileShader returns nothing, so a bad source shows up only when the status is asked for.
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    // Zero-filled so it reads as an empty string if the driver writes no log. A longer log is cut
    // to 2047 characters and its NUL.
    char buffer[2048] = {};
    // Has to come before the delete, as the log belongs to the shader object.
    glGetShaderInfoLog(shader, sizeof(buffer), nullptr, buffer);
    log = buffer;
    // Freed here so a caller that gets 0 has nothing to clean up.
    glDeleteShader(shader);
    return 0;
}

}  // namespace

// `name` appears only in the messages, to tell which program failed. The caller owns the returned
// program and frees it with glDeleteProgram. `error` keeps its old content on success, so test the
// result and not the string. Each failure path frees what was made before it, so 0 means no GL
// object is left behind.
GLuint CompileProgram(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error) {
    std::string log;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, log);
    // Stops at the first bad stage, so `error` describes one stage even when both are broken.
    if (!vs) {
        error = fmt::format("{} vertex shader does not compile: {}", name, log);
        return 0;
    }
    // `log` can be reused: the vertex stage succeeded and so left it empty.
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fs) {
        // The vertex shader is not attached to a program yet, so this frees it at once.
        glDeleteShader(vs);
        error = fmt::format("{} fragment shader does not compile: {}", name, log);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Stages that compile on their own can still fail here, for example when a fragment `in` has
    // no vertex `out` of the same name and type. No attribute slots are bound first because the
    // sources fix their own.
    glLinkProgram(program);
    // An attached shader is only marked for deletion and lives until the program goes. Doing this
    // before the status check covers both outcomes, and the program name is then the only one to
    // keep.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    char buffer[2048] = {};
    // Read before glDeleteProgram, which takes the log with it.
    glGetProgramInfoLog(program, sizeof(buffer), nullptr, buffer);
    error = fmt::format("{} program does not link: {}", name, buffer);
    // Also releases the two shaders marked above, since the program was the last thing holding
    // them.
    glDeleteProgram(program);
    return 0;
}

}  // namespace fl::gl
