// An environment variable set (or unset) for the life of the object and put back afterwards.
// The drive layer and the memory figure are told to read the environment afresh both ways, so
// tests map drives and set DKLMEMORY this way.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/drives.h"
#include "platform/local_time.h"
#include "platform/memory.h"

namespace testing_support {

class ScopedEnv {
public:
    // A null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const char* value) {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
        platform::reset_drives();
        platform::reread_memory_figure();
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The drive letters mapped by DKLDRIVES for the life of the object.
class DriveMap : public ScopedEnv {
public:
    explicit DriveMap(const std::string& value) : ScopedEnv("DKLDRIVES", value) {}
};

// TZ set for the life of the object; the local time of time stamps follows both ways.
class TimeZone {
  public:
    explicit TimeZone(const char* tz) : env_(std::in_place, "TZ", tz) {
        platform::reread_time_zone();
    }
    ~TimeZone() {
        env_.reset();
        platform::reread_time_zone();
    }

  private:
    std::optional<ScopedEnv> env_;
};

}  // namespace testing_support
