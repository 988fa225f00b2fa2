// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SystemFailure.h"

#include <optional>
#include <utility>
#include <variant>

// A value, or the failure that kept it from being made: what a function of this layer
// returns when it can fail. Outcome<void> carries no value, only the failure when there is
// one. value() may only be asked for after ok().
template <typename T>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Outcome(SystemFailure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    bool failedWith(SystemError code) const { return !ok() && failure().code == code; }

    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const SystemFailure& failure() const { return std::get<1>(state_); }

    // The value, or `fallback` when there is none.
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, SystemFailure> state_;
};

template <>
class [[nodiscard]] Outcome<void> {
public:
    Outcome() = default;
    Outcome(SystemFailure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_.has_value(); }
    bool failedWith(SystemError code) const { return !ok() && failure_->code == code; }
    const SystemFailure& failure() const { return *failure_; }

private:
    std::optional<SystemFailure> failure_;
};
