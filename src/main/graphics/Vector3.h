// A point or direction in double precision with component-wise arithmetic.
#pragma once

#include <cmath>

class Vector3 {
public:
    Vector3() = default;
    Vector3(double x, double y, double z) : x(x), y(y), z(z) {}

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    // A new vector of unit length; a zero vector gives non-finite components.
    Vector3 normalize() const { return *this / length(); }

    Vector3 operator+(const Vector3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(const Vector3 &o) const { return {x * o.x, y * o.y, z * o.z}; }
    Vector3 operator/(const Vector3 &o) const { return {x / o.x, y / o.y, z / o.z}; }
    Vector3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(double s) const { return {x / s, y / s, z / s}; }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
