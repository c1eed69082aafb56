#ifndef BENCHFIGURES_H
#define BENCHFIGURES_H

// What the benchmarks share: the order statistics of interleaved runs, Modbus RTU's limit
// for an exchange on a wire, and the machine's load beside every figure.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace BenchFigures {

// Rounds of interleaved runs (A, B, A, B ...) behind every comparison.
constexpr int Rounds = 5;

inline double minimum(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

inline double maximum(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// Modbus RTU's silence before a frame: 3.5 characters, and a fixed 1.75 ms above 19200 baud.
inline double rtuSilenceSeconds(int baud)
{
    if (baud <= 0)
        return 0;
    return baud > 19200 ? 0.00175 : 3.5 * 11 / baud;
}

// The shortest time one exchange can take on an 8N1 wire: request and reply on the wire,
// and the silence before the request.
inline double rtuExchangeSeconds(int requestChars, int replyChars, int baud)
{
    if (baud <= 0)
        return 0;
    return (requestChars + replyChars) * 10.0 / baud + rtuSilenceSeconds(baud);
}

// The reply's length to a request the drive answers normally (read, single or multiple write).
inline int rtuReplyChars(const char *request, int size)
{
    if (size >= 6 && static_cast<unsigned char>(request[1]) == 0x03)
        return 5 + 2 * ((static_cast<unsigned char>(request[4]) << 8) | static_cast<unsigned char>(request[5]));
    return 8;
}

// "1.23 0.98 0.75": the 1, 5 and 15 minute load averages.
inline std::string loadAverage()
{
    char text[64] = "n/a";
    if (std::FILE *file = std::fopen("/proc/loadavg", "r")) {
        double one = 0, five = 0, fifteen = 0;
        if (std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) == 3)
            std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
        std::fclose(file);
    }
    return text;
}

} // namespace BenchFigures

#endif // BENCHFIGURES_H
