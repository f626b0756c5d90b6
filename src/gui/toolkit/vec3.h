// A three-float vector: the particle effect's position and velocity. Plain value type; any thread.
#pragma once

struct Vec3 {
    float x;
    float y;
    float z;

    void Set(float newX, float newY, float newZ) {
        x = newX;
        y = newY;
        z = newZ;
    }
    Vec3& operator+=(const Vec3& other) {
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }
    // Subtracts other and answers the vector's value from before the subtraction.
    Vec3 SubtractAssign(const Vec3& other) {
        Vec3 previous = *this;
        x -= other.x;
        y -= other.y;
        z -= other.z;
        return previous;
    }
    Vec3 operator*(float scalar) const { return Vec3{x * scalar, y * scalar, z * scalar}; }
};
