// The bench's own clock (QueryPerformanceCounter) and the samples a figure is made of.
#ifndef QX_BENCH_CLOCK_H
#define QX_BENCH_CLOCK_H

#include <vector>

// Seconds since an arbitrary start, from the performance counter.
double clockSeconds(void);

// Repeated measurements of one quantity; median, minimum and maximum of what was added.
struct Samples {
    std::vector<double> values;
};

void   addSample(Samples *samples, double value);
double sampleMedian(const Samples &samples);   // 0 when empty
double sampleMin(const Samples &samples);
double sampleMax(const Samples &samples);

#endif
