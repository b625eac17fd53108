// A colour with alpha, four doubles normally between 0 and 1 (nothing clamps them).
#pragma once

class Color {
public:
    Color() = default;
    Color(double r, double g, double b, double a) : r(r), g(g), b(b), a(a) {}

    double r = 1.0;
    double g = 1.0;
    double b = 1.0;
    double a = 1.0;
};
