// The shaders of the voxel view. The vertex shader makes one triangle that
// covers the screen from the vertex index alone; the fragment shader marches
// each pixel's ray through the grid's 3D texture and writes the shaded colour
// and the distance at which the ray met the solid.
#include "ui/viewer/view3d.h"

namespace ui {

// The corners are (-1, -1), (3, -1) and (-1, 3), so the long edge x + y = 2 just touches the
// screen's corner (1, 1) and the square from -1 to 1 is covered without a diagonal seam. The draw
// must therefore be exactly three vertices starting at index 0. With w at 1, vNdc interpolates
// linearly and gives each fragment its own clip-space position, from which the other shader builds
// its ray.
const char* const kVoxelVertexShader = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Each ray runs from the near to the far plane through the inverse matrix and advances by half the
// smallest cell. With 0.5 mm cells a step is 0.25 mm, so the 4096-step limit reaches 1024 mm. The
// first sample above 0.5 is the solid; six halvings back towards the previous sample narrow the
// surface to 0.25 / 64, about 0.004 mm. A miss is written as 1e30 and tested against 1e29, and
// visibleAt() relies on that huge value for background pixels. The names outColor and outDepth are
// bound in linkProgram(), and the uniforms are listed in kUniforms, so renaming one means changing
// both places.
const char* const kVoxelFragmentShader = R"(#version 330 core
in vec2 vNdc;
out vec4 outColor;
out float outDepth;
uniform sampler3D uVol;
uniform mat4 uInvViewProj;
uniform vec3 uOrg;
uniform vec3 uSize;
uniform vec3 uCell;
uniform float uCutZ;
uniform vec2 uPlate;
uniform vec3 uColor;

// Filled fraction at a world point; texture rows run from the top of the image.
float density(vec3 p) {
  if (p.z > uCutZ) return 0.0;
  vec3 t = (p - uOrg) / uSize;
  t.y = 1.0 - t.y;
  return texture(uVol, t).r;
}

void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 ro = a.xyz / a.w;
  vec3 rd = normalize(b.xyz / b.w - ro);

  vec3 col = mix(vec3(0.07, 0.08, 0.10), vec3(0.15, 0.17, 0.21),
                 clamp(vNdc.y * 0.5 + 0.5, 0.0, 1.0));
  float hit = 1e30;

  // Slab clip against the grid's box.
  vec3 t0 = (uOrg - ro) / rd;
  vec3 t1 = (uOrg + uSize - ro) / rd;
  vec3 tn = min(t0, t1);
  vec3 tf = max(t0, t1);
  float enter = max(max(tn.x, tn.y), tn.z);
  float leave = min(min(tf.x, tf.y), tf.z);
  // Nothing is solid above the cut: a ray coming down starts just under the
  // cut plane, so that the slab under a low cut, thinner than a step of the
  // march, is met on its face and never stepped over; a ray going up ends
  // there.
  if (uCutZ < uOrg.z + uSize.z && abs(rd.z) > 1e-6) {
    float tc = (uCutZ - 1e-3 * uCell.z - ro.z) / rd.z;
    if (rd.z < 0.0) enter = max(enter, tc); else leave = min(leave, tc);
  }
  if (enter < leave && leave > 0.0) {
    float stepLen = 0.5 * min(min(uCell.x, uCell.y), uCell.z);
    float t = max(enter, 0.0);
    float prev = t;
    for (int i = 0; i < 4096 && t < leave; i++) {
      if (density(ro + rd * t) > 0.5) {
        float lo = prev, hi = t;
        for (int k = 0; k < 6; k++) {
          float m = 0.5 * (lo + hi);
          if (density(ro + rd * m) > 0.5) hi = m; else lo = m;
        }
        hit = hi;
        break;
      }
      prev = t;
      t += stepLen;
    }
  }

  float plateT = abs(rd.z) > 1e-6 ? -ro.z / rd.z : -1.0;
  // Derivatives are taken outside the branches so that every pixel has them.
  vec2 q = (ro + rd * plateT).xy;
  vec2 g = q / 10.0;
  vec2 fw = max(fwidth(g), vec2(1e-4));

  if (hit < 1e29) {
    vec3 p = ro + rd * hit;
    vec3 grad = vec3(density(p + vec3(uCell.x, 0, 0)) - density(p - vec3(uCell.x, 0, 0)),
                     density(p + vec3(0, uCell.y, 0)) - density(p - vec3(0, uCell.y, 0)),
                     density(p + vec3(0, 0, uCell.z)) - density(p - vec3(0, 0, uCell.z))) / uCell;
    vec3 n = length(grad) > 1e-4 ? -normalize(grad) : -rd;
    // On the cut plane the face looks up, whatever the grid says there (under
    // a cut at the first layer both samples of the gradient along z fall
    // outside the solid).
    if (p.z >= uCutZ - 0.01 * uCell.z) n = vec3(0.0, 0.0, 1.0);
    if (dot(n, rd) > 0.0) n = -n;
    vec3 m = normalize(vec3(0.45, 0.35, 0.85));
    vec3 h = -rd;
    float diffuse = 0.55 * max(dot(n, m), 0.0) + 0.45 * max(dot(n, h), 0.0);
    float spec = 0.35 * pow(max(dot(n, normalize(m + h)), 0.0), 48.0);
    float L = length(uCell);
    float ao = 1.0 - 0.45 * clamp(density(p + n * 1.5 * L) + 0.5 * density(p + n * 3.0 * L),
                                  0.0, 1.0);
    // dot(n, h) may round to just above 1: pow of a negative base is NaN,
    // which shows as a black pixel.
    float rim = 0.25 * pow(max(1.0 - max(dot(n, h), 0.0), 0.0), 3.0);
    vec3 base = p.z > uCutZ - 1.5 * uCell.z ? vec3(1.0, 0.62, 0.22) : uColor;
    col = base * (0.16 + diffuse) * ao + vec3(spec + rim);
  } else if (plateT > 0.0 && q.x >= 0.0 && q.y >= 0.0 && q.x <= uPlate.x && q.y <= uPlate.y) {
    vec2 w = abs(fract(g - 0.5) - 0.5) / fw;
    float line = 1.0 - min(min(w.x, w.y), 1.0);
    col = mix(vec3(0.19, 0.20, 0.22), vec3(0.34, 0.36, 0.40), line);
  }

  outColor = vec4(pow(col, vec3(1.0 / 1.1)), 1.0);
  // The march starts on the near plane; the distance written is measured
  // from the camera, as the markers' distances are. The camera is the point
  // that the projection sends to infinity: (0, 0, 1, 0) in clip space.
  vec4 e = uInvViewProj * vec4(0.0, 0.0, 1.0, 0.0);
  outDepth = hit < 1e29 ? hit + length(ro - e.xyz / e.w) : 1e30;
}
)";

}  // namespace ui
