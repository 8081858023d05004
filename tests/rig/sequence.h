// Ordered call records compared with an expected table, reporting the first row that differs
// (the way Wine's ok_sequence does for message sequences).
#ifndef QX_TESTS_SEQUENCE_H
#define QX_TESTS_SEQUENCE_H

#include <windows.h>

#include <string>
#include <vector>

// Which of a row's values an expected row pins; its name is always compared.
enum {
    CHECK_A        = 1,
    CHECK_B        = 2,
    CHECK_C        = 4,
    CHECK_TEXT     = 8,
    ROW_OPTIONAL   = 16   // an expected row that may be missing from the actual sequence
};

struct SequenceRow {
    std::string name;
    INT_PTR     a;
    INT_PTR     b;
    INT_PTR     c;
    std::string text;
    unsigned    check;
};

std::string describeRow(const SequenceRow &row, unsigned check);

// Adds one failure at file:line naming the first row that differs, and the whole actual
// sequence, when actual does not follow expected.
void expectSequence(const std::vector<SequenceRow> &actual,
                    const std::vector<SequenceRow> &expected, const char *file, int line);

#define EXPECT_SEQUENCE(actual, ...) \
    expectSequence((actual), std::vector<SequenceRow>(__VA_ARGS__), __FILE__, __LINE__)

#endif
