// The C library's idea of multibyte characters, which libraries that convert text by it (as
// libarchive converts archive member names) follow. The programs never set a locale, so it
// is plain ASCII; this makes it UTF-8 for the calling thread while it lives.
#pragma once

#include <locale.h>

namespace platform {

class Utf8Characters {
  public:
    Utf8Characters();
    ~Utf8Characters();
    Utf8Characters(const Utf8Characters&) = delete;
    Utf8Characters& operator=(const Utf8Characters&) = delete;

  private:
    locale_t utf8_ = nullptr;  // none when the machine has no UTF-8 locale
    locale_t previous_ = nullptr;
};

}  // namespace platform
