#pragma once

#include <type_traits>
#include <utility>
#include <variant>

// The value of an operation that has nothing to give but its success.
struct Done {
    bool operator==(const Done&) const = default;
};

// The value of an operation, or why it has none: what a controller answers instead of a bare number
// code, so the screen that started the operation can tell the user the reason. Never dropped unread:
// a caller that has nothing to do with a failure logs it.
template <typename T, typename E>
class [[nodiscard]] Expected {
public:
    // A default value, as std::expected has one (QCoro's waitFor needs it).
    Expected()
        requires std::is_default_constructible_v<T>
        : _state(std::in_place_index<0>) {}
    Expected(T value) : _state(std::in_place_index<0>, std::move(value)) {}
    static Expected failure(E error) { return Expected(std::in_place_index<1>, std::move(error)); }

    bool has_value() const { return _state.index() == 0; }
    explicit operator bool() const { return has_value(); }
    const T& value() const { return std::get<0>(_state); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    // The reason; only when there is no value.
    const E& error() const { return std::get<1>(_state); }
    // The value, or `fallback` when there is none.
    template <typename U>
    T value_or(U&& fallback) const {
        return has_value() ? value() : T(std::forward<U>(fallback));
    }
    // The value made into another by `f`, or the same reason.
    template <typename F>
    auto transform(F&& f) const -> Expected<std::invoke_result_t<F, const T&>, E> {
        using Made = Expected<std::invoke_result_t<F, const T&>, E>;
        return has_value() ? Made(std::forward<F>(f)(value())) : Made::failure(error());
    }
    // What `f` makes of the value (another operation that may fail for the same kind of reason), or
    // the same reason without calling `f`.
    template <typename F>
    auto and_then(F&& f) const -> std::invoke_result_t<F, const T&> {
        using Made = std::invoke_result_t<F, const T&>;
        return has_value() ? std::forward<F>(f)(value()) : Made::failure(error());
    }
    // The same value without calling `f`, or what `f` makes of the reason (a recovery, or the
    // reason told in another layer's words).
    template <typename F>
    auto or_else(F&& f) const -> std::invoke_result_t<F, const E&> {
        using Made = std::invoke_result_t<F, const E&>;
        return has_value() ? Made(value()) : std::forward<F>(f)(error());
    }
    // The same value, or the reason made into another by `f` (another layer's reason).
    template <typename F>
    auto transform_error(F&& f) const -> Expected<T, std::invoke_result_t<F, const E&>> {
        using Made = Expected<T, std::invoke_result_t<F, const E&>>;
        return has_value() ? Made(value()) : Made::failure(std::forward<F>(f)(error()));
    }

private:
    template <std::size_t I, typename V>
    Expected(std::in_place_index_t<I> index, V&& v) : _state(index, std::forward<V>(v)) {}

    std::variant<T, E> _state;
};
