#pragma once

// While a ThreadsRefused lives, no new thread of the process can start: the
// default stack of a new thread is made larger than any address space, so
// its start fails as it does when the system has no thread to give
// (std::thread throws std::system_error). Threads already running go on.

#include <pthread.h>

#include <cstddef>

namespace tenmori::test {

class ThreadsRefused {
public:
    ThreadsRefused() {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_getattr_default_np(&attributes);
        pthread_attr_getstacksize(&attributes, &saved_);
        pthread_attr_setstacksize(&attributes, size_t{1} << 50);
        pthread_setattr_default_np(&attributes);
        pthread_attr_destroy(&attributes);
    }
    ~ThreadsRefused() {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_getattr_default_np(&attributes);
        pthread_attr_setstacksize(&attributes, saved_);
        pthread_setattr_default_np(&attributes);
        pthread_attr_destroy(&attributes);
    }
    ThreadsRefused(const ThreadsRefused&) = delete;
    ThreadsRefused& operator=(const ThreadsRefused&) = delete;

private:
    size_t saved_ = 0;
};

}  // namespace tenmori::test
