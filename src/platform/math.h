#pragma once
// Vectors, rotations and colours as the game uses them.
// Axes: +z along the track, x sideways, y up; angles in degrees. The world is left-handed, but
// rotation matrices are the ordinary ones numerically, so glm's quaternions serve unchanged;
// only the renderer has to care about handedness.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace fl {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    bool operator==(const Color&) const = default;
};

Color Lerp(const Color& a, const Color& b, float t);

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};

// Euler angles in degrees, applied z first, then x, then y.
Quat EulerToQuat(const Vec3& degrees);
// The inverse of EulerToQuat, each angle in [0, 360).
Vec3 QuatToEuler(const Quat& q);
// Angle in [0, 360).
float Repeat360(float degrees);
// Signed shortest difference b - a in (-180, 180].
float DeltaAngle(float a, float b);

float Clamp01(float v);
float LerpUnclamped(float a, float b, float t);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float MoveTowards(float current, float target, float maxDelta);

// a + b held at the ends of the 32-bit range. Counters that start from outside values (a saved
// level, a level file's price) are moved on with it, so a value at the top stays at the top
// instead of overflowing.
constexpr int32_t AddClamped(int64_t a, int64_t b) {
    const int64_t sum = a + b;  // both come from 32-bit values, so this cannot overflow
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

}  // namespace fl
