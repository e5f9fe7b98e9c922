// Fault injection at the seam of host reads (platform/read_calls.h): the Nth read of a file
// fails as a failing disk makes it fail, or every read of a bad sector does. Reads are
// counted, so a test can first count the reads of a good run and then make each of them fail
// in turn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace testing_support {

enum class ReadFault {
    ERROR,  // the read fails with EIO
    SHORT,  // half of what was asked comes back, and the file ends there: cut under its reader
    ZEROS,  // zeros come back as if read: a device that returns a bad block blank
};
const char* read_fault_name(ReadFault fault);

// Calls `run` for each fault and each read from the first to the `reads`th (those of a good
// run), under a test trace that names them.
void for_each_read_fault(int reads, const std::function<void(ReadFault fault, int nth)>& run);

// Installs the counting read for its lifetime; the real one comes back afterwards.
class ReadFaults {
  public:
    ReadFaults();
    ~ReadFaults();
    ReadFaults(const ReadFaults&) = delete;
    ReadFaults& operator=(const ReadFaults&) = delete;

    // Only the reads of this host file are counted and may fail; by default, every read.
    void only(const std::string& path);
    // The `nth` (1-based) read fails as `fault`; 0: none. Counts start again.
    void fail(int nth, ReadFault fault);
    // Every read that covers byte `offset` fails with EIO, as a bad sector does.
    void bad_byte(uint64_t offset);

    int count() const;   // reads made so far
    int failed() const;  // reads that failed (or came back short or blank)
};

}  // namespace testing_support
