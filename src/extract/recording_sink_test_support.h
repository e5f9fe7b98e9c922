// A MemberSink for reader tests that only records what it is handed (header only: every .cpp
// under src/ that is not a test goes into the library).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "extract/member_sink.h"

namespace extract::test_support {

inline std::string text_of(std::span<const uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Notes everything handed to it. It says stop after `stop_after` members, and answers each
// change of disk with the next of `disks` (declined when none is left).
class RecordingSink final : public MemberSink {
  public:
    struct Noted {
        std::string name;
        uint32_t size;
        uint16_t date;
        uint16_t time;
        std::string comment;
    };
    std::vector<Noted> members;
    std::vector<std::string> events;  // comments, categories, memory checks, disk changes
    std::vector<std::vector<uint8_t>> disks;
    std::size_t stop_after = SIZE_MAX;

    Flow add_member(const Member& m) override {
        members.push_back({std::string(m.name), m.size, m.date, m.time, text_of(m.comment)});
        return members.size() >= stop_after ? Flow::stop : Flow::go_on;
    }
    Flow set_archive_comment(std::span<const uint8_t> text) override {
        events.push_back("archive comment " + text_of(text));
        return Flow::go_on;
    }
    Flow set_member_comment(std::size_t n, std::span<const uint8_t> text) override {
        events.push_back("comment " + std::to_string(n) + " " + text_of(text));
        return Flow::go_on;
    }
    Flow set_category(std::string_view text) override {
        events.push_back("category " + std::string(text));
        return Flow::go_on;
    }
    Flow check_memory() override {
        events.push_back("memory");
        return Flow::go_on;
    }
    DiskChange change_disk(Disk which, MemberFile& file) override {
        events.push_back(which == Disk::next ? "next disk" : "previous disk");
        if (disks.empty()) return DiskChange::declined;
        file.data = disks.front();
        file.position = 0;
        disks.erase(disks.begin());
        return DiskChange::changed;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Noted& m : members) out.push_back(m.name);
        return out;
    }
};

// An open file that holds these bytes, as a reader is handed one.
inline MemberFile file_of(const std::vector<uint8_t>& bytes) {
    MemberFile file;
    file.data = bytes;
    return file;
}

}  // namespace extract::test_support
