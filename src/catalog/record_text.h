// The comment or the category of a file record: a text that most records lack, held as a
// 4-byte reference into the text store (text_store.h). Read like an optional string; an empty
// text and no text differ. A copy is a text of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "catalog/text_store.h"

namespace catalog {

class RecordText {
  public:
    RecordText() = default;
    RecordText(const RecordText& other) : reference_(other ? store_text(*other) : 0) {}
    RecordText(RecordText&& other) noexcept : reference_(std::exchange(other.reference_, 0)) {}
    ~RecordText() { reset(); }
    RecordText& operator=(const RecordText& other) {
        if (this != &other) {
            if (other)
                assign(*other);
            else
                reset();
        }
        return *this;
    }
    RecordText& operator=(RecordText&& other) noexcept {
        if (this != &other) {
            reset();
            reference_ = std::exchange(other.reference_, 0);
        }
        return *this;
    }

    // Throw std::bad_alloc when the store cannot grow; the text is then as it was.
    RecordText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    RecordText& operator=(const std::string& text) { return *this = std::string_view(text); }
    RecordText& operator=(const char* text) { return *this = std::string_view(text); }
    RecordText& operator=(std::nullopt_t) {
        reset();
        return *this;
    }
    RecordText& operator=(const std::optional<std::string>& text) {
        if (text) return *this = *text;
        reset();
        return *this;
    }

    bool has_value() const { return reference_ != 0; }
    explicit operator bool() const { return has_value(); }
    // The bytes stay valid until the text is changed or goes.
    std::string_view operator*() const { return stored_text(reference_); }
    struct Arrow {
        std::string_view text;
        const std::string_view* operator->() const { return &text; }
    };
    Arrow operator->() const { return {**this}; }
    std::string value_or(std::string_view missing) const {
        return std::string(has_value() ? **this : missing);
    }
    void reset() {
        if (reference_ != 0) release_text(std::exchange(reference_, 0));
    }

    // As the pattern tests and the database codec take texts that may be missing.
    operator std::optional<std::string_view>() const {
        if (!has_value()) return std::nullopt;
        return **this;
    }
    std::optional<std::string> optional() const {
        if (!has_value()) return std::nullopt;
        return std::string(**this);
    }

    friend bool operator==(const RecordText& a, const RecordText& b) {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }
    friend bool operator==(const RecordText& a, std::nullopt_t) { return !a; }
    friend bool operator==(const RecordText& a, std::string_view b) { return a && *a == b; }
    friend bool operator==(const RecordText& a, const char* b) { return a && *a == b; }
    friend bool operator==(const RecordText& a, const std::string& b) { return a && *a == b; }
    friend bool operator==(const RecordText& a, const std::optional<std::string>& b) {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }

  private:
    // The new text is stored before the old one goes: `text` may be the old one's bytes.
    void assign(std::string_view text) {
        const TextReference made = store_text(text);
        reset();
        reference_ = made;
    }

    TextReference reference_ = 0;
};

}  // namespace catalog
