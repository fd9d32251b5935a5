// The shaders of the model view. The vertex stage places mesh vertices (or,
// for the plate, the six corners of a quad from the vertex index); the
// fragment stage derives flat normals from screen-space derivatives, so a
// mesh uploads positions and indices only, and colours by draw mode: the
// object with its overhang tint and cut face, the plate grid, supports,
// other objects, paint, hole bores and markers.
#include "ui/workspace/view/meshview.h"

namespace ui {

// Supplies the GLSL program that places and colours what the model view draws, with the names by
// which its inputs are looked up. One program serves all draws, and uMode selects the branch in
// both stages. The vertex stage passes the world position on, and the fragment stage works out
// cut, holes, normals and light from it. A uniform has to be listed here to be settable, because
// the renderer finds locations through this list alone.
const std::array<const char*, 16> kMeshUniforms = {
    "uModel", "uViewProj", "uCos",   "uMode",  "uPlate", "uEye",    "uLift",   "uCut",
    "uHoles", "uHoleA",    "uHoleB", "uHoleR", "uCore",  "uCoreOn", "uCoreLo", "uCoreSize"};

// In mode 1 the attribute is ignored and the corner comes from gl_VertexID: on a 100 × 60 plate,
// index 2 gives (100, 60, -0.01). The small drop below zero keeps the plate from fighting for
// depth with a model face at z = 0.
const char* const kMeshVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform int uMode;
uniform vec2 uPlate;
out vec3 vWorld;
const vec2 kQuad[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
void main() {
  vec3 p = aPos;
  if (uMode == 1) p = vec3(kQuad[gl_VertexID % 6] * uPlate, -0.01);
  vec4 w = uModel * vec4(p, 1.0);
  vWorld = w.xyz;
  gl_Position = uViewProj * w;
}
)";

// Fragments above uCut are discarded, which opens the shell; the back faces then seen are painted
// flat, so the cut looks solid. The core pattern is looked up where the eye ray crosses the cut
// plane, not at the back face. Holes are capsules: t is clamped to the axis and the radius applies
// round its ends. The overhang tint starts at 0.35 once -n.z exceeds uCos: at 45 degrees uCos is
// 0.707, and full tint is reached near 0.834. Faces below 0.05 are spared only while uLift is not
// above 0.
const char* const kMeshFragmentShader = R"(#version 330 core
in vec3 vWorld;
out vec4 outColor;
uniform mat4 uModel;
uniform float uCos;
uniform int uMode;
uniform vec2 uPlate;
uniform vec3 uEye;
uniform float uLift;
uniform float uCut;
uniform int uHoles;
uniform vec3 uHoleA[48];
uniform vec3 uHoleB[48];
uniform float uHoleR[48];
uniform sampler2D uCore;
uniform int uCoreOn;
uniform vec2 uCoreLo;
uniform vec2 uCoreSize;

bool inHole(vec3 p) {
  for (int i = 0; i < uHoles; i++) {
    vec3 ab = uHoleB[i] - uHoleA[i];
    float t = clamp(dot(p - uHoleA[i], ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
    if (distance(p, uHoleA[i] + t * ab) < uHoleR[i]) return true;
  }
  return false;
}

vec3 flatNormal() { return normalize(cross(dFdx(vWorld), dFdy(vWorld))); }

vec3 modeColor(int m) {
  if (m == 2) return vec3(0.62, 0.63, 0.66);
  if (m == 4) return vec3(0.42, 0.56, 0.66);
  if (m == 5) return vec3(0.62, 0.78, 0.95);
  if (m == 6) return vec3(0.35, 0.85, 0.78);
  if (m == 7) return vec3(0.10, 0.72, 0.62);
  if (m == 9) return vec3(1.0, 0.72, 0.12);
  return vec3(0.55, 0.78, 0.92);
}

void main() {
  if (uMode != 1 && vWorld.z > uCut) discard;
  if ((uMode == 0 || (uMode >= 5 && uMode <= 7)) && uHoles > 0 && inHole(vWorld)) discard;
  if (uMode == 8) {
    if (gl_FrontFacing) discard;
    vec3 nb = flatNormal();
    float l = abs(dot(nb, normalize(uEye - vWorld)));
    outColor = vec4(vec3(0.05, 0.05, 0.06) + vec3(0.13, 0.12, 0.11) * l, 1.0);
    return;
  }
  if (uMode == 1) {
    vec2 g = vWorld.xy / 10.0;
    vec2 fw = max(fwidth(g), vec2(1e-4));
    vec2 d = abs(fract(g - 0.5) - 0.5) / fw;
    float line = 1.0 - min(min(d.x, d.y), 1.0);
    outColor = vec4(mix(vec3(0.19, 0.20, 0.22), vec3(0.34, 0.36, 0.40), line), 1.0);
    return;
  }
  vec3 nd = flatNormal();
  vec3 n = gl_FrontFacing ? nd : -nd;
  vec3 v = normalize(uEye - vWorld);
  vec3 s = dot(nd, v) < 0.0 ? -nd : nd;
  vec3 k = normalize(vec3(0.4, 0.3, 0.85));
  float d = max(dot(s, k), 0.0) * 0.55 + max(dot(s, v), 0.0) * 0.45;
  if (uMode >= 2) {
    vec3 base = modeColor(uMode);
    if (uMode == 9) {
      float stripe = step(0.5, fract((vWorld.x + vWorld.y + vWorld.z) / 1.2));
      base = mix(base, vec3(0.25, 0.12, 0.02), 0.6 * stripe);
      d = max(d, 0.55);
    }
    outColor = vec4(pow(base * (0.2 + d), vec3(1.0 / 1.1)), 1.0);
    return;
  }
  vec3 base = vec3(0.55, 0.78, 0.92);
  bool resting = uLift <= 0.0 && vWorld.z < 0.05;
  if (-n.z > uCos && !resting) {
    float over = clamp((-n.z - uCos) / max(1.0 - uCos, 1e-3) * 1.5 + 0.35, 0.0, 1.0);
    base = mix(base, vec3(1.0, 0.28, 0.22), over);
  }
  if (!gl_FrontFacing) base = vec3(0.9, 0.55, 0.2);
  if (!gl_FrontFacing && uCut < 1e8) {
    vec3 col = vec3(0.24, 0.56, 0.84);
    vec3 dir = vWorld - uEye;
    if (uCoreOn == 1 && abs(dir.z) > 1e-6) {
      float t = (uCut - uEye.z) / dir.z;
      vec2 q = uEye.xy + dir.xy * t;
      vec2 uv = (q - uCoreLo) / uCoreSize;
      if (t > 0.0 && all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0))) &&
          texture(uCore, uv).r > 0.5)
        col = mix(vec3(0.07, 0.08, 0.10), vec3(0.16, 0.18, 0.22),
                  step(0.75, fract((q.x + q.y) / 1.5)));
    }
    outColor = vec4(col, 1.0);
    return;
  }
  float hl = pow(max(dot(s, normalize(k + v)), 0.0), 40.0) * 0.25;
  outColor = vec4(pow(base * (0.18 + d) + hl, vec3(1.0 / 1.1)), 1.0);
}
)";

}  // namespace ui
