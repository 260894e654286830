#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

// Where low-level code finds a process-wide object that only the program's
// composition root creates. The root installs a provider for the lifetime of
// its services object; installs nest, so a test can put its own objects in
// front of the program's and the previous ones come back when it ends.
// The provider may create its object on first use.
template <class T>
class TServiceSlot {
public:
    using TProvider = std::function<T&()>;

    static bool Installed() { return static_cast<bool>(Current()); }

    // Reaching a service that nobody installed is a programming error.
    static T& Get()
    {
        if (!Current()) {
            std::fprintf(stderr, "internal error: a process-wide object is used without services\n");
            std::abort();
        }
        return Current()();
    }

    class TInstall {
    public:
        explicit TInstall(TProvider provider) : Previous(std::exchange(Current(), std::move(provider))) {}
        ~TInstall() { Current() = std::move(Previous); }
        TInstall(const TInstall&) = delete;
        TInstall& operator=(const TInstall&) = delete;

    private:
        TProvider Previous;
    };

private:
    static TProvider& Current()
    {
        static TProvider provider;
        return provider;
    }
};
