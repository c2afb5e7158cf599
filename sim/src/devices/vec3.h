// A three-axis quantity (acceleration in g) as the sensor model and its sample sources use it.
#pragma once

namespace corvale::sim {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    friend bool operator==(const Vec3 &, const Vec3 &) = default;
};

}  // namespace corvale::sim
