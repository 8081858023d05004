/*
 * Reads time as seconds and keeps measurements in the order they were added; the figures are
 * worked out when asked for.
 */
#include "bench_clock.h"

#include <windows.h>

#include <algorithm>

double clockSeconds(void)
{
    static double period;
    // Zero means not yet asked; the frequency is fixed while the system runs, so one query is
    // enough.
    if (period == 0) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        period = 1.0 / (double)frequency.QuadPart;
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart * period;
}

void addSample(Samples *samples, double value)
{
    samples->values.push_back(value);
}

double sampleMedian(const Samples &samples)
{
    std::vector<double> sorted = samples.values;
    if (sorted.empty())
        return 0;
    std::sort(sorted.begin(), sorted.end());
    size_t n = sorted.size();
    // An even count averages the middle two: 1, 2, 4, 9 gives 3.
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

double sampleMin(const Samples &samples)
{
    if (samples.values.empty())
        return 0;
    return *std::min_element(samples.values.begin(), samples.values.end());
}

double sampleMax(const Samples &samples)
{
    if (samples.values.empty())
        return 0;
    return *std::max_element(samples.values.begin(), samples.values.end());
}
