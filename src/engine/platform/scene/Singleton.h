#pragma once

namespace engine {

// The one shape of a manager that a scene holds once: `T::Instance()` is the live one, or
// null when there is none. The component claims the pointer in Awake and gives it up when
// it is destroyed (OnDestroy, or its destructor when it never got there), so a pointer never
// outlives its object. Statics beyond the pointer are cleared by the class's own
// ResetStatics(), which the test world calls from one list.
template <class T>
class Singleton {
public:
    static T* Instance() { return s_instance; }

protected:
    Singleton() = default;
    ~Singleton() { ReleaseInstance(); }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    void ClaimInstance(T* p_self) {
        s_instance = p_self;
        s_owner = this;
    }
    // Only the owner clears it: a second copy destroyed later leaves the live one alone.
    void ReleaseInstance() {
        if (s_owner == this) {
            s_instance = nullptr;
            s_owner = nullptr;
        }
    }
    static void ForgetInstance() {
        s_instance = nullptr;
        s_owner = nullptr;
    }

private:
    static inline T* s_instance = nullptr;
    // Compared by address only: the destructor runs after T's part is gone.
    static inline const void* s_owner = nullptr;
};

} // namespace engine
