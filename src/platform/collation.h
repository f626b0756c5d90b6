// Comparing names the way the application compares them everywhere: by Unicode collation, ignoring
// case, character width (full-width and half-width forms) and composition (a precomposed letter equals
// its decomposed spelling), with punctuation significant. The case-sensitive forms ignore only width
// and composition. Also the substring search built on it. Relies on ICU's collator, made and closed on
// each call (one per call for FindWideSubstring); nothing is kept, so every function runs on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Every comparison returns a negative value, 0 or a positive value for less, equivalent, greater.
// A null string counts as empty.

// Whole strings, ignoring case.
int _wcsicoll(const char16_t* a, const char16_t* b);
// The first min(n, length) units of each string, ignoring case.
int _wcsnicoll(const char16_t* a, const char16_t* b, size_t n);
// The first min(n, length) units of each string, case-sensitive.
int _wcsncoll(const char16_t* a, const char16_t* b, size_t n);
// Whole strings, case-sensitive.
int _wcscoll(const char16_t* a, const char16_t* b);

// Two 8-bit strings in the system text encoding, each cut to min(n, its length) bytes, compared as
// 16-bit text ignoring case. The conversion uses storage of its own, so the caller's TextToUnicode
// results stay valid.
int _strnicoll(const char* a, const char* b, size_t n);
// Two whole 8-bit strings, compared as by _strnicoll.
int _stricoll(const char* a, const char* b);

// Flag bit of FindWideSubstring: compare case-sensitively.
constexpr int32_t kFindCaseSensitive = 1;

// Looks for pattern in text from *start (0 when start is null) on, trying each position in turn and
// comparing length(pattern) units there with the pattern (_wcsncoll when bit 0 of flags is set, else
// _wcsnicoll). With wholeWord, a position is skipped when the unit before it, or the unit just after
// the candidate, is a letter (IsAlphaChar; digits are no word characters). Returns 1 and stores the
// match's index in *start (when given) on success; 0 when the pattern is not found, is longer than
// the text, or *start lies beyond length(text) - length(pattern). Null text or pattern gives 0.
int32_t FindWideSubstring(const char16_t* text, const char16_t* pattern, int32_t flags, int32_t wholeWord,
                          uint32_t* start);
