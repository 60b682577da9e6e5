// A value with a change notification, so code can write `Form1->Color = clGreen;`
// as on the form platform while the owner keeps its native widget in step.
#pragma once

#include <functional>
#include <utility>

namespace vcl {

template <class T> class TProperty {
public:
    explicit TProperty(T initial = T{}) : value_(std::move(initial)) {}
    TProperty(const TProperty&) = delete;

    // Assigning the value it already has does nothing at all.
    TProperty& operator=(const T& v) {
        if (!(v == value_)) {
            value_ = v;
            if (changed_) {
                changed_();
            }
        }
        return *this;
    }
    TProperty& operator=(const TProperty& other) { return *this = other.value_; }

    operator const T&() const { return value_; }
    const T& operator()() const { return value_; }
    const T* operator->() const { return &value_; }

    void OnChange(std::function<void()> f) { changed_ = std::move(f); }

    // Records a value that the native side already shows (user input), without echoing it back.
    void Sync(const T& v) { value_ = v; }

private:
    T value_;
    std::function<void()> changed_;
};

} // namespace vcl
