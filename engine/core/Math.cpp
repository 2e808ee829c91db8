/*
 * Implements the parts of the math types that need square roots, trigonometry, hashing or text.
 * Vectors share one normalising template, and the text forms share one number formatter. Rotations
 * are built as half-angle quaternions, and both eulerAngles and Matrix4x4::Rotate expand them into
 * the same matrix entries, which assume unit length. Determinant and inverse work from one table
 * of cofactors in double precision, while the projection matrices set the clip-space convention
 * that CalculateFrustumPlanes relies on.
 */
#include "engine/core/Math.h"

#include <bit>
#include <charconv>

namespace engine {

namespace {

// Normalisation below this length gives the zero vector, as the engine does.
constexpr float kNormalizeEpsilon = 1e-5f;

// The different shifts make the order of the components count. The values are signed, so >> copies
// the sign bit down.
std::int32_t HashOf4(float a, float b, float c, float d) {
    return FloatHash(a) ^ (FloatHash(b) << 2) ^ (FloatHash(c) >> 2) ^ (FloatHash(d) >> 1);
}

void AppendFixed(std::string& out, float value, int decimals) {
    // The longest finite float at the 5 places used here takes 46 characters: a sign, 39 digits,
    // the point and 5 decimals. to_chars ignores the locale and writes no terminator, hence the
    // append by range.
    char buf[64];
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc{}) {
        out += "NaN";
        return;
    }
    out.append(buf, end);
}

// "(a, b, c)" with each number at `decimals` places.
template <std::size_t N>
std::string Tuple(const char* prefix, const float (&values)[N], int decimals) {
    std::string out = prefix;
    out += '(';
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) out += ", ";
        AppendFixed(out, values[i], decimals);
    }
    out += ')';
    return out;
}

template <class V>
V NormalizedOrZero(const V& v) {
    const float mag = v.magnitude();
    // (3, 4) has magnitude 5 and gives (0.6, 0.8). A NaN magnitude fails the comparison and gives
    // the zero vector too.
    return mag > kNormalizeEpsilon ? v / mag : V{};
}

}  // namespace

std::int32_t FloatHash(float f) {
    auto bits = std::bit_cast<std::int32_t>(f);
    const auto magnitude = bits & 0x7FFFFFFF;
    // Clearing the sign bit makes -0 and +0 the same here, so both hash to 0.
    if (magnitude == 0) return 0;
    // Bit patterns above that of infinity are NaNs; they share the hash of positive infinity.
    if (magnitude > 0x7F800000) return 0x7F800000;
    return bits;
}

// --- vectors -----------------------------------------------------------------------------------

Vector2 Vector2::normalized() const {
    return NormalizedOrZero(*this);
}
float Vector2::Distance(Vector2 a, Vector2 b) {
    return (a - b).magnitude();
}
std::int32_t Vector2::GetHashCode() const {
    // Hashes of (1, 0) and (0, 1) differ: 0x3F800000 against 0xFE000000, the same bits shifted
    // left by 2.
    return FloatHash(x) ^ (FloatHash(y) << 2);
}
std::string Vector2::ToString() const {
    return Tuple("", {x, y}, 2);
}

Vector3 Vector3::normalized() const {
    return NormalizedOrZero(*this);
}
float Vector3::Distance(const Vector3& a, const Vector3& b) {
    return (a - b).magnitude();
}
std::int32_t Vector3::GetHashCode() const {
    return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2);
}
std::string Vector3::ToString() const {
    return Tuple("", {x, y, z}, 2);
}

Vector4 Vector4::normalized() const {
    return NormalizedOrZero(*this);
}
float Vector4::Distance(const Vector4& a, const Vector4& b) {
    return (a - b).magnitude();
}
std::int32_t Vector4::GetHashCode() const {
    return HashOf4(x, y, z, w);
}
std::string Vector4::ToString() const {
    return Tuple("", {x, y, z, w}, 2);
}

// --- colours -----------------------------------------------------------------------------------

std::int32_t Color::GetHashCode() const {
    return HashOf4(r, g, b, a);
}
std::string Color::ToString() const {
    return Tuple("RGBA", {r, g, b, a}, 3);
}

// --- rectangles --------------------------------------------------------------------------------

std::string Rect::ToString() const {
    std::string out = "(x:";
    AppendFixed(out, x, 2);
    out += ", y:";
    AppendFixed(out, y, 2);
    out += ", width:";
    AppendFixed(out, width, 2);
    out += ", height:";
    AppendFixed(out, height, 2);
    out += ')';
    return out;
}

// --- rotations ---------------------------------------------------------------------------------

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 n = axis.normalized();
    // An axis too short to normalise comes back as zero and names no direction, so the result is
    // no rotation.
    if (n.sqrMagnitude() == 0.0f) return identity;
    // A quaternion holds half the angle: 90 degrees about up gives sine and cosine of 45 degrees,
    // (0, 0.7071, 0, 0.7071).
    const float half = degrees * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    // Z is applied first, so it stands rightmost.
    return AngleAxis(y, Vector3::up) * AngleAxis(x, Vector3::right) *
           AngleAxis(z, Vector3::forward);
}

Vector3 Quaternion::eulerAngles() const {
    // Read the angles off the rotation matrix R = Ry * Rx * Rz, in double precision so that
    // rotations close to the poles still come back accurately.
    const double qx = x, qy = y, qz = z, qw = w;
    const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double m01 = 2.0 * (qx * qy - qw * qz);
    const double m02 = 2.0 * (qx * qz + qw * qy);
    const double m10 = 2.0 * (qx * qy + qw * qz);
    const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double m12 = 2.0 * (qy * qz - qw * qx);
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);

    // m12 = -sin(x), while (m10, m11) = cos(x) * (sin(z), cos(z)); atan2 of the two stays
    // accurate close to the poles, where asin(-m12) would lose half of the digits.
    const double cosX = std::hypot(m10, m11);
    // cosX is not negative, so x comes out between -90 and 90 degrees. Euler(100, 0, 0) therefore
    // reads back as about (80, 180, 180), the same rotation in other angles.
    const double ax = std::atan2(-m12, cosX);
    double ay = 0.0;
    double az = 0.0;
    if (cosX > 1e-5) {
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: y and z turn about the same axis; put it all in y.
        ay = -m12 > 0.0 ? std::atan2(m01, m00) : std::atan2(-m01, m00);
    }

    auto toPositiveDegrees = [](double radians) {
        double d = std::fmod(radians * 180.0 / 3.14159265358979323846, 360.0);
        // fmod keeps the sign of its input, so -30 degrees stays negative and becomes 330 here.
        if (d < 0.0) d += 360.0;
        auto f = static_cast<float>(d);
        // A tiny negative angle plus 360 can round up to 360 as a float; returning 0 keeps the
        // range half-open.
        return f >= 360.0f ? 0.0f : f;
    };
    return {toPositiveDegrees(ax), toPositiveDegrees(ay), toPositiveDegrees(az)};
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    const float n = Dot(q, q);
    const Quaternion conj{-q.x, -q.y, -q.z, q.w};
    // The squared length is 0 here, and dividing by it would give NaNs.
    if (n <= 0.0f) return conj;
    // Dividing by the squared length makes this hold for other lengths too: (0, 0, 0, 2) has n = 4
    // and gives w = 0.5. For a unit quaternion the conjugate is already the inverse.
    return {conj.x / n, conj.y / n, conj.z / n, conj.w / n};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // The absolute value makes q and -q count as one rotation; the cap at 1 keeps rounding from
    // pushing acos out of its domain.
    const float dot = std::min(std::abs(Dot(a, b)), 1.0f);
    // The cut-off reports angles below about 0.16 degrees as 0. For a 90 degree turn against
    // identity the dot is 0.7071, acos gives 45 degrees, and doubling gives 90.
    return dot > 1.0f - 1e-6f ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    const float mag = std::sqrt(Dot(q, q));
    // Epsilon is the smallest denormal, so in effect only a magnitude of exactly 0 ends here.
    if (mag < Mathf::Epsilon) return identity;
    return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

std::int32_t Quaternion::GetHashCode() const {
    return HashOf4(x, y, z, w);
}
std::string Quaternion::ToString() const {
    return Tuple("", {x, y, z, w}, 5);
}

// --- matrices ----------------------------------------------------------------------------------

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 out = identity;
    // The formulas need a unit quaternion, as nothing is normalised here. Each column is where the
    // rotation takes that axis.
    out(0, 0) = 1.0f - 2.0f * (yy + zz);
    out(0, 1) = 2.0f * (xy - wz);
    out(0, 2) = 2.0f * (xz + wy);
    out(1, 0) = 2.0f * (xy + wz);
    out(1, 1) = 1.0f - 2.0f * (xx + zz);
    out(1, 2) = 2.0f * (yz - wx);
    out(2, 0) = 2.0f * (xz - wy);
    out(2, 1) = 2.0f * (yz + wx);
    out(2, 2) = 1.0f - 2.0f * (xx + yy);
    return out;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& p) {
    Matrix4x4 out = identity;
    out(0, 3) = p.x;
    out(1, 3) = p.y;
    out(2, 3) = p.z;
    return out;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
    Matrix4x4 out = identity;
    out(0, 0) = s.x;
    out(1, 1) = s.y;
    out(2, 2) = s.z;
    return out;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation,
                         const Vector3& scale) {
    Matrix4x4 out = Rotate(rotation);
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out(r, c) *= s[c];
    out(0, 3) = position.x;
    out(1, 3) = position.y;
    out(2, 3) = position.z;
    return out;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
    Matrix4x4 out = identity;
    // Each pair of bounds must differ. With left 0 and right 800 the factor is 0.0025 and the
    // offset -1, so x = 0 lands on -1 and x = 800 on 1.
    out(0, 0) = 2.0f / (right - left);
    out(1, 1) = 2.0f / (top - bottom);
    out(2, 2) = -2.0f / (zFar - zNear);
    out(0, 3) = -(right + left) / (right - left);
    out(1, 3) = -(top + bottom) / (top - bottom);
    out(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return out;
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
    const float cot = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 out;
    out(0, 0) = cot / aspect;
    out(1, 1) = cot;
    out(2, 2) = (zFar + zNear) / (zNear - zFar);
    // With zNear 1 and zFar 3 this row is (-2, -3): z = -1 gives depth -1 over w = 1, and z = -3
    // gives 3 over w = 3, which is 1.
    out(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    // Puts -z into w, so the later division by w shrinks what is farther away. The matrix starts
    // as zeros, which leaves (3, 3) at 0 as this needs.
    out(3, 2) = -1.0f;
    return out;
}

namespace {

// Cofactors of the 4x4 matrix in double precision; det = sum over row 0 of a(0, c) * cof(0, c).
std::array<double, 16> Cofactors(const Matrix4x4& a) {
    std::array<double, 16> cof{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double minor[9];
            int k = 0;
            for (int i = 0; i < 4; ++i) {
                if (i == r) continue;
                for (int j = 0; j < 4; ++j) {
                    // Dropping row r and column c leaves nine elements, stored row by row.
                    if (j != c) minor[k++] = a(i, j);
                }
            }
            const double det3 = minor[0] * (minor[4] * minor[8] - minor[5] * minor[7]) -
                                minor[1] * (minor[3] * minor[8] - minor[5] * minor[6]) +
                                minor[2] * (minor[3] * minor[7] - minor[4] * minor[6]);
            // Signs alternate like a chequerboard. The table is indexed by row first, unlike the
            // column-major storage of Matrix4x4.
            cof[r * 4 + c] = ((r + c) % 2 == 0) ? det3 : -det3;
        }
    }
    return cof;
}

double DeterminantFrom(const Matrix4x4& a, const std::array<double, 16>& cof) {
    double det = 0.0;
    // The first four entries of the table are the cofactors of row 0.
    for (int c = 0; c < 4; ++c) det += a(0, c) * cof[c];
    return det;
}

}  // namespace

float Matrix4x4::determinant() const {
    return static_cast<float>(DeterminantFrom(*this, Cofactors(*this)));
}

Matrix4x4 Matrix4x4::inverse() const {
    const auto cof = Cofactors(*this);
    const double det = DeterminantFrom(*this, cof);
    // Tests for exactly 0, so a nearly singular matrix is still inverted and may give very large
    // elements.
    if (det == 0.0 || !std::isfinite(det)) return zero;
    Matrix4x4 out;
    // The inverse is the transposed cofactor matrix over the determinant.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out(c, r) = static_cast<float>(cof[r * 4 + c] / det);
    return out;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& point) const {
    // The 1 in w lets the translation column act. For an affine matrix w stays 1 and the result
    // matches MultiplyPoint3x4; a projection needs a point whose w is not 0.
    const Vector4 v = *this * Vector4(point.x, point.y, point.z, 1.0f);
    const float invW = 1.0f / v.w;
    return {v.x * invW, v.y * invW, v.z * invW};
}

// --- planes ------------------------------------------------------------------------------------

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::Dot(ray.direction, normal);
    // Comes from putting origin + t * direction into the plane equation and solving for t. For the
    // plane y = 0 and a ray from y = 5 straight down, from is -5 and along is -1, so enter is 5.
    const float from = -Vector3::Dot(ray.origin, normal) - distance;
    if (Mathf::Approximately(along, 0.0f)) {
        enter = 0.0f;
        return false;
    }
    enter = from / along;
    return enter >= 0.0f;
}

void GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& m, std::span<Plane, 6> planes) {
    const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    // A point is inside when -w <= x <= w, and likewise for y and z. The left side reads w + x >=
    // 0, which is row 3 plus row 0 applied to the point; the right side is the difference.
    const Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const Vector3 n{raw[i].x, raw[i].y, raw[i].z};
        const float len = n.magnitude();
        planes[i].normal = len > 0.0f ? n / len : Vector3::zero;
        // Normal and distance are divided by the same length, so the plane stays put and
        // GetDistanceToPoint gives true distances. For the identity matrix the left plane is
        // normal (1, 0, 0), distance 1: x >= -1.
        planes[i].distance = len > 0.0f ? raw[i].w / len : 0.0f;
    }
}

}  // namespace engine
