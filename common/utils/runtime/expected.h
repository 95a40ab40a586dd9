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
    const T& value() const& { return std::get<0>(_state); }
    T&& value() && { return std::get<0>(std::move(_state)); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    const T* operator->() const { return &value(); }
    // The reason; only when there is no value.
    const E& error() const& { return std::get<1>(_state); }
    E&& error() && { return std::get<1>(std::move(_state)); }
    // The value, or `fallback` when there is none.
    template <typename U>
    T value_or(U&& fallback) const& {
        return has_value() ? value() : T(std::forward<U>(fallback));
    }
    template <typename U>
    T value_or(U&& fallback) && {
        return has_value() ? std::move(*this).value() : T(std::forward<U>(fallback));
    }

    // The combinators read a kept result (`const&`) by copying and a temporary one (`&&`) by moving
    // its value or reason on, so a chain over a returned result copies nothing.

    // The value made into another by `f`, or the same reason.
    template <typename F>
    auto transform(F&& f) const& {
        return transformFrom(*this, std::forward<F>(f));
    }
    template <typename F>
    auto transform(F&& f) && {
        return transformFrom(std::move(*this), std::forward<F>(f));
    }
    // What `f` makes of the value (another operation that may fail for the same kind of reason), or
    // the same reason without calling `f`.
    template <typename F>
    auto and_then(F&& f) const& {
        return andThenFrom(*this, std::forward<F>(f));
    }
    template <typename F>
    auto and_then(F&& f) && {
        return andThenFrom(std::move(*this), std::forward<F>(f));
    }
    // The same value without calling `f`, or what `f` makes of the reason (a recovery, or the
    // reason told in another layer's words).
    template <typename F>
    auto or_else(F&& f) const& {
        return orElseFrom(*this, std::forward<F>(f));
    }
    template <typename F>
    auto or_else(F&& f) && {
        return orElseFrom(std::move(*this), std::forward<F>(f));
    }
    // The same value, or the reason made into another by `f` (another layer's reason).
    template <typename F>
    auto transform_error(F&& f) const& {
        return transformErrorFrom(*this, std::forward<F>(f));
    }
    template <typename F>
    auto transform_error(F&& f) && {
        return transformErrorFrom(std::move(*this), std::forward<F>(f));
    }

private:
    template <std::size_t I, typename V>
    Expected(std::in_place_index_t<I> index, V&& v) : _state(index, std::forward<V>(v)) {}

    // One body per combinator for both kinds of reference: `Self` is `const Expected&` or
    // `Expected&&`, and std::forward hands the value or reason on as a copy or a move.
    template <typename Self, typename F>
    static auto transformFrom(Self&& self, F&& f) {
        using Made = Expected<std::invoke_result_t<F, decltype(std::forward<Self>(self).value())>, E>;
        return self.has_value() ? Made(std::forward<F>(f)(std::forward<Self>(self).value()))
                                : Made::failure(std::forward<Self>(self).error());
    }
    template <typename Self, typename F>
    static auto andThenFrom(Self&& self, F&& f) {
        using Made = std::invoke_result_t<F, decltype(std::forward<Self>(self).value())>;
        return self.has_value() ? std::forward<F>(f)(std::forward<Self>(self).value())
                                : Made::failure(std::forward<Self>(self).error());
    }
    template <typename Self, typename F>
    static auto orElseFrom(Self&& self, F&& f) {
        using Made = std::invoke_result_t<F, decltype(std::forward<Self>(self).error())>;
        return self.has_value() ? Made(std::forward<Self>(self).value())
                                : std::forward<F>(f)(std::forward<Self>(self).error());
    }
    template <typename Self, typename F>
    static auto transformErrorFrom(Self&& self, F&& f) {
        using Made = Expected<T, std::invoke_result_t<F, decltype(std::forward<Self>(self).error())>>;
        return self.has_value() ? Made(std::forward<Self>(self).value())
                                : Made::failure(std::forward<F>(f)(std::forward<Self>(self).error()));
    }

    std::variant<T, E> _state;
};
