#pragma once

#include <cstdint>
#include <optional>

namespace lc {

// A field that holds no value until something stores into it; read as a
// number it counts as 0.
template <typename T> using Maybe = std::optional<T>;

template <typename T> T valueOf(const Maybe<T>& field) {
    return field.value_or(T{});
}

// What Form1 keeps between button activations, fields in declaration order.
struct Form1State {
    std::int32_t DelayCounter = 0;
    Maybe<std::int32_t> LoopIndex;
    Maybe<std::int32_t> PassIndex;
    Maybe<std::int32_t> BallSteps;
    Maybe<float> SavedWidth;
    Maybe<float> SavedHeight;
    std::int16_t HatchStep = 0;
};

// What Form2 keeps between button activations, fields in declaration order.
struct Form2State {
    Maybe<std::int32_t> LoopIndex;
    Maybe<float> SavedWidth;
    std::int16_t SavedHeight = 0;
};

} // namespace lc
