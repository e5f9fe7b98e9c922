// The comment or the category of a file record: a text that most records lack, held in one
// pointer. As two std::optional<std::string> they made a record 112 bytes where its stored
// fields take 26, and a full catalog's loads, walks and selections went at the speed of
// those bytes. Read like an optional string; an empty text and no text differ.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace catalog {

class RecordText {
  public:
    RecordText() = default;
    RecordText(const RecordText& other) { *this = other; }
    RecordText(RecordText&&) noexcept = default;
    RecordText& operator=(const RecordText& other) {
        if (this != &other)
            text_ = other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr;
        return *this;
    }
    RecordText& operator=(RecordText&&) noexcept = default;

    RecordText& operator=(std::string text) {
        if (text_) {
            *text_ = std::move(text);
        } else {
            text_ = std::make_unique<std::string>(std::move(text));
        }
        return *this;
    }
    RecordText& operator=(const char* text) { return *this = std::string(text); }
    RecordText& operator=(std::nullopt_t) {
        reset();
        return *this;
    }
    RecordText& operator=(const std::optional<std::string>& text) {
        if (text) return *this = *text;
        reset();
        return *this;
    }

    bool has_value() const { return text_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const std::string& operator*() const { return *text_; }
    std::string& operator*() { return *text_; }
    const std::string* operator->() const { return text_.get(); }
    std::string* operator->() { return text_.get(); }
    std::string value_or(std::string_view missing) const {
        return text_ ? *text_ : std::string(missing);
    }
    void reset() { text_.reset(); }

    // As the pattern tests and the database codec take texts that may be missing.
    operator std::optional<std::string_view>() const {
        if (!text_) return std::nullopt;
        return std::string_view(*text_);
    }
    std::optional<std::string> optional() const {
        if (!text_) return std::nullopt;
        return *text_;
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
    std::unique_ptr<std::string> text_;
};

}  // namespace catalog
