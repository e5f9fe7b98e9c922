// For the life of the object the process reads directories as an ordinary user does, even as
// root: the capabilities that let root read and search any directory are dropped from its
// effective set (they stay permitted and come back afterwards). Tests of unreadable
// directories run the same way under any account.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testing_support {

class WithoutReadOverride {
public:
    WithoutReadOverride() {
        if (!get(saved_)) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
        changed_ = set(lowered);
    }
    ~WithoutReadOverride() {
        if (changed_) set(saved_);
    }
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

private:
    static bool get(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capget, &header, data) == 0;
    }
    static bool set(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capset, &header, data) == 0;
    }
    __user_cap_data_struct saved_[2]{};
    bool changed_ = false;
};

}  // namespace testing_support
