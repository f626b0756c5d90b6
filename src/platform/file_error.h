// The file layer's last-error record: every file operation that can fail answers null on success and a
// pointer to this record on failure, with the record's text taken from an "ER_" message key.
// Each thread has a record of its own, so that saving, exporting and fepping on different threads at
// once never read or overwrite each other's failure text. Relies on platform/message_text.h for the
// localised texts. Any thread; a returned pointer is the calling thread's record and lives as long as
// that thread.
#pragma once

#include <cstdint>

// Units of the record's text, the terminator included.
constexpr uint32_t kFileErrorTextCapacity = 252;

// The failure record of one thread.
struct FileErrorRecord {
    uint32_t code;                            // cleared to 0 by every operation that reports here; never
                                              // set to anything else
    char16_t text[kFileErrorTextCapacity];    // localised text of the last failure's key; kept until the
                                              // next failure on this thread replaces it
};

// The calling thread's record.
FileErrorRecord* LastFileError();

// Starts an operation that reports through the record: clears the calling thread's code and returns
// the record. The text of an earlier failure stays.
FileErrorRecord* BeginFileErrorReport();

// Fills the calling thread's record with the localised text of key (an "ER_" message key; the key
// itself when no table has it), clears its code and returns the record.
FileErrorRecord* ReportFileError(const char* key);
