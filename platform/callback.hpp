#pragma once
// A move-only callable without arguments for the hot paths of tasks, tweens and delayed calls. A
// small callable that is trivially copied and destroyed (the lambdas of the game capture a
// pointer or two) is kept in place and called through a plain function pointer, so that making,
// moving and calling one costs no allocation and no std::function; any other callable goes to
// the heap.
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace skyrace::platform {

template <class R>
class Callback {
  public:
    Callback() = default;
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Callback> &&
             std::is_invocable_r_v<R, std::remove_cvref_t<F>&>) Callback(F&& f) {  // NOLINT
        using Fn = std::remove_cvref_t<F>;
        if constexpr (kInPlace<Fn>) {
            ::new (static_cast<void*>(buffer_)) Fn(std::forward<F>(f));
            call_ = [](void* b) -> R { return (*std::launder(static_cast<Fn*>(b)))(); };
        } else {
            Fn* held = new Fn(std::forward<F>(f));
            ::new (static_cast<void*>(buffer_)) Fn*(held);
            call_ = [](void* b) -> R { return (**std::launder(static_cast<Fn**>(b)))(); };
            destroy_ = [](void* b) { delete *std::launder(static_cast<Fn**>(b)); };
        }
    }
    Callback(Callback&& other) noexcept { Take(other); }
    Callback& operator=(Callback&& other) noexcept {
        if (this != &other) {
            Reset();
            Take(other);
        }
        return *this;
    }
    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;
    ~Callback() { Reset(); }

    [[nodiscard]] explicit operator bool() const { return call_ != nullptr; }
    /// Calls the callable (it must not be empty). It stays as it is.
    R operator()() const { return call_(const_cast<unsigned char*>(buffer_)); }
    void Reset() {
        if (destroy_ != nullptr) destroy_(buffer_);
        call_ = nullptr;
        destroy_ = nullptr;
    }

  private:
    static constexpr std::size_t kSize = 3 * sizeof(void*);
    template <class Fn>
    static constexpr bool kInPlace =
        sizeof(Fn) <= kSize && alignof(Fn) <= alignof(void*) &&
        std::is_trivially_copyable_v<Fn>&& std::is_trivially_destructible_v<Fn>;

    void Take(Callback& other) {
        // In place or behind a pointer, the bytes move as they are.
        std::memcpy(buffer_, other.buffer_, kSize);
        call_ = std::exchange(other.call_, nullptr);
        destroy_ = std::exchange(other.destroy_, nullptr);
    }

    alignas(void*) unsigned char buffer_[kSize]{};
    R (*call_)(void*) = nullptr;
    void (*destroy_)(void*) = nullptr;  // null: nothing to destroy
};

}  // namespace skyrace::platform
