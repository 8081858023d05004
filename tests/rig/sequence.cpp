/*
 * Walks a recorded sequence and an expected table side by side, with one index into each that only
 * moves forward. The expected row's check bits decide both which values are compared and which are
 * printed on a mismatch, so a failure message shows just what the table pinned, followed by the
 * whole recorded sequence.
 */
#include "sequence.h"

#include <gtest/gtest.h>

#include <sstream>

std::string describeRow(const SequenceRow &row, unsigned check)
{
    std::ostringstream out;
    out << row.name;
    if (check & CHECK_A)
        out << " a=" << row.a;
    if (check & CHECK_B)
        out << " b=" << row.b;
    if (check & CHECK_C)
        out << " c=" << row.c;
    if (check & CHECK_TEXT)
        out << " text=\"" << row.text << "\"";
    return out.str();
}

static bool rowMatches(const SequenceRow &actual, const SequenceRow &expected)
{
    // The bits come from the expected row alone; whatever the recorded row has in check plays no
    // part.
    unsigned check = expected.check;
    return actual.name == expected.name &&
           (!(check & CHECK_A) || actual.a == expected.a) &&
           (!(check & CHECK_B) || actual.b == expected.b) &&
           (!(check & CHECK_C) || actual.c == expected.c) &&
           (!(check & CHECK_TEXT) || actual.text == expected.text);
}

static std::string describeAll(const std::vector<SequenceRow> &rows)
{
    std::ostringstream out;
    for (size_t i = 0; i < rows.size(); i++)
        out << "\n    " << i << ": "
            << describeRow(rows[i], CHECK_A | CHECK_B | CHECK_C | CHECK_TEXT);
    return out.str();
}

void expectSequence(const std::vector<SequenceRow> &actual,
                    const std::vector<SequenceRow> &expected, const char *file, int line)
{
    size_t i = 0, j = 0;
    while (j < expected.size()) {
        const SequenceRow &want = expected[j];
        if (i < actual.size() && rowMatches(actual[i], want)) {
            i++;
            j++;
            continue;
        }
        // Only the expected index moves here, so the same recorded row is tried against the next
        // expected one. With A, optional B, C expected and A, C recorded, row 1 fails against B
        // and then matches C.
        if (want.check & ROW_OPTIONAL) {
            j++;
            continue;
        }
        if (i < actual.size())
            ADD_FAILURE_AT(file, line)
                << "row " << i << ": expected " << describeRow(want, want.check) << ", got "
                << describeRow(actual[i], want.check) << "\n  actual sequence:"
                << describeAll(actual);
        else
            ADD_FAILURE_AT(file, line)
                << "row " << i << ": expected " << describeRow(want, want.check)
                << ", the sequence ended\n  actual sequence:" << describeAll(actual);
        // Past the first mismatch the indexes no longer correspond, so further comparisons would
        // mean nothing.
        return;
    }
    // The table is used up: a recorded row left over is a failure too.
    if (i < actual.size())
        ADD_FAILURE_AT(file, line)
            << "row " << i << ": expected the end, got "
            << describeRow(actual[i], CHECK_A | CHECK_B | CHECK_C | CHECK_TEXT)
            << "\n  actual sequence:" << describeAll(actual);
}
