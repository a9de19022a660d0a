/*
 * Implements the rotation, matrix and bounds arithmetic that transforms build on. Products act on
 * column vectors, so in a * b it is b that applies first; Euler depends on this for its order.
 * Matrices are indexed column first, which puts the translation in m[3].
 */
#include "engine/core/Math.h"

namespace skiff {

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // A quaternion holds the sine and cosine of half the angle, hence pi / 360: 90 degrees gives
  // about 0.785 radians.
  constexpr float kHalfRad = 3.14159265358979f / 360.0f;
  float cx = std::cos(xDeg * kHalfRad), sx = std::sin(xDeg * kHalfRad);
  float cy = std::cos(yDeg * kHalfRad), sy = std::sin(yDeg * kHalfRad);
  float cz = std::cos(zDeg * kHalfRad), sz = std::sin(zDeg * kHalfRad);
  Quaternion qx{sx, 0, 0, cx}, qy{0, sy, 0, cy}, qz{0, 0, sz, cz};
  return qy * qx * qz;
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
          w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Short form of q * v * conjugate(q), valid only for a unit quaternion. For 90 degrees about z and
// v = (1, 0, 0), t is (0, 1.414, 0) and the sum comes to (0, 1, 0).
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Matrix4x4 out;
  // Each column is a rotated axis times its scale, so points are scaled first, then rotated, then
  // moved.
  Vector3 cx = r * Vector3{1, 0, 0} * s.x;
  Vector3 cy = r * Vector3{0, 1, 0} * s.y;
  Vector3 cz = r * Vector3{0, 0, 1} * s.z;
  out.m[0][0] = cx.x;
  out.m[0][1] = cx.y;
  out.m[0][2] = cx.z;
  out.m[0][3] = 0;
  out.m[1][0] = cy.x;
  out.m[1][1] = cy.y;
  out.m[1][2] = cy.z;
  out.m[1][3] = 0;
  out.m[2][0] = cz.x;
  out.m[2][1] = cz.y;
  out.m[2][2] = cz.z;
  out.m[2][3] = 0;
  out.m[3][0] = t.x;
  out.m[3][1] = t.y;
  out.m[3][2] = t.z;
  out.m[3][3] = 1;
  return out;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[k][r] * o.m[c][k];
      out.m[c][r] = sum;
    }
  return out;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
          m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
          m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

// Leaves out m[3], so translation does not affect directions.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::InverseAffine() const {
  // Invert the 3x3 part by cofactors, then the translation.
  const float a = m[0][0], b = m[1][0], c = m[2][0];
  const float d = m[0][1], e = m[1][1], f = m[2][1];
  const float g = m[0][2], h = m[1][2], i = m[2][2];
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  Matrix4x4 out;
  // `out` is still the identity here. Very small scales count as singular too: 0.00001 on each
  // axis gives a determinant of 1e-15.
  if (std::fabs(det) < 1e-12f) return out;
  const float inv = 1.0f / det;
  out.m[0][0] = A * inv;
  out.m[1][0] = -(b * i - c * h) * inv;
  out.m[2][0] = (b * f - c * e) * inv;
  out.m[0][1] = B * inv;
  out.m[1][1] = (a * i - c * g) * inv;
  out.m[2][1] = -(a * f - c * d) * inv;
  out.m[0][2] = C * inv;
  out.m[1][2] = -(a * h - b * g) * inv;
  out.m[2][2] = (a * e - b * d) * inv;
  // Undoing p' = M * p + t gives p = inverse(M) * p' - inverse(M) * t. With scale 2 and
  // translation 6, the inverse has scale 0.5 and translation -3.
  Vector3 t{m[3][0], m[3][1], m[3][2]};
  Vector3 it = out.MultiplyVector(t);
  out.m[3][0] = -it.x;
  out.m[3][1] = -it.y;
  out.m[3][2] = -it.z;
  return out;
}

Rect BoundsXY(const Vector3* points, int n) {
  if (n <= 0) return {};
  float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
  for (int i = 1; i < n; ++i) {
    // fmin and fmax return the other operand when one is NaN, so a NaN coordinate after the first
    // point is passed over.
    minX = std::fmin(minX, points[i].x);
    maxX = std::fmax(maxX, points[i].x);
    minY = std::fmin(minY, points[i].y);
    maxY = std::fmax(maxY, points[i].y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

std::ostream& operator<<(std::ostream& os, Vector2 v) { return os << "(" << v.x << ", " << v.y << ")"; }
std::ostream& operator<<(std::ostream& os, Vector3 v) { return os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

}  // namespace skiff
