// An open file or folder of the system's, closed when its holder goes.
#pragma once

#include <unistd.h>

#include <utility>

class DESCRIPTOR {
public:
    DESCRIPTOR() = default;
    explicit DESCRIPTOR(int fd) : fd(fd) {}
    ~DESCRIPTOR()
    {
        if (fd >= 0)
            close(fd);
    }
    DESCRIPTOR(DESCRIPTOR&& otro) noexcept : fd(std::exchange(otro.fd, -1)) {}
    DESCRIPTOR& operator=(DESCRIPTOR&& otro) noexcept
    {
        std::swap(fd, otro.fd);
        return *this;
    }
    DESCRIPTOR(const DESCRIPTOR&) = delete;
    DESCRIPTOR& operator=(const DESCRIPTOR&) = delete;

    int get() const { return fd; }
    bool valido() const { return fd >= 0; }

private:
    int fd = -1;
};
