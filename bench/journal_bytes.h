#pragma once

// A journal file as issues write it, for the benchmarks that read a large one: the header, then
// each entry added chained to the one before, made by Excel 12.0 of "buchhaltung" on BUERO-PC.
#include <string>

#include "journal_file.h"
#include "text.h"

namespace vexo::bench {

class JournalBytes {
public:
    // Room for `lines` lines reserved up front.
    explicit JournalBytes(size_t lines = 0) {
        bytes_ = ToAnsi(std::string(journal::kFileHeader)) + "\r\n";
        bytes_.reserve(lines * 230);
    }

    // `e` at `time`, chained and written; returns it as written.
    const journal::Entry& Add(journal::Entry e, const LocalTime& time) {
        e.local_time = e.utc_time = time;
        e.application = "Excel 12.0";
        e.user = "buchhaltung";
        e.machine = "BUERO-PC";
        e.hash = journal::ChainHash(previous_, e);
        last_ = std::move(e);
        previous_ = last_.hash;
        bytes_ += journal::FileLine(last_);
        return last_;
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    std::string previous_ = journal::kFirstPreviousHash;
    journal::Entry last_;
};

}  // namespace vexo::bench
