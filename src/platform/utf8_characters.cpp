/*
 * Swaps the calling thread's character locale for the object's lifetime.
 */
#include "platform/utf8_characters.h"

namespace platform {

Utf8Characters::Utf8Characters() {
    utf8_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (utf8_) previous_ = uselocale(utf8_);
}

Utf8Characters::~Utf8Characters() {
    if (!utf8_) return;
    // A locale still in use must not be freed.
    uselocale(previous_);
    freelocale(utf8_);
}

}  // namespace platform
