#pragma once
// Figures from sox's "stat" effect: how loud and at what pitch a rendered WAVE file, or a part
// of it, sounds.

#include "platform/testing/regex.h"
#include "platform/testing/run_tool.h"

#include <cmath>
#include <string>
#include <vector>

namespace synth::testing {

// A value of sox's "stat" effect ("Rough   frequency:   689"), or NaN when absent.
inline double soxStat(const std::string& statOutput, const std::string& label) {
    const auto m = testsupport::regexSearch(statOutput, label + R"(:\s*(-?[0-9.eE+-]+))");
    if (!m) return std::nan("");
    return std::stod((*m)[1]);
}

// sox's arguments for the stat of the first channel of a WAVE file, optionally of a part of it
// (seconds).
inline std::vector<std::string> soxStatArguments(const std::string& path, double start = -1, double length = -1) {
    std::vector<std::string> args = {"sox", path, "-n"};
    if (start >= 0) {
        args.insert(args.end(), {"trim", std::to_string(start), std::to_string(length)});
    }
    args.insert(args.end(), {"remix", "1", "stat"});  // stat reads stereo as one interleaved stream
    return args;
}

// What sox's stat printed (on standard error) for the first channel of a WAVE file or a part of it.
inline std::string soxStatText(const std::string& path, double start = -1, double length = -1) {
    return testsupport::runTool(soxStatArguments(path, start, length)).err;
}

}  // namespace synth::testing
