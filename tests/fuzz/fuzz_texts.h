// Command texts for the fuzz run. Each text is made from the run's seed and its index alone, so
// a child restarted after a crash resumes with exactly the texts a run without the crash would
// have sent, and anyone can repeat a run, or a single text, from the seed.
#ifndef QX_FUZZ_TEXTS_H
#define QX_FUZZ_TEXTS_H

#include <stdint.h>

#include <string>

enum { FUZZ_TEXT_MAX = 4000 }; // bytes, the NUL not counted

// Text number index of the run seeded with seed: bytes 1 to 255, 0 to FUZZ_TEXT_MAX of them.
// About one in five is random bytes; the rest are real commands (prefix, word, separator,
// argument), a third of them mutated further.
std::string fuzzText(uint64_t seed, uint32_t index);

// The text escaped as a C string literal would be, cut after limit bytes, for reports.
std::string escapedText(const std::string &text, size_t limit);

#endif
