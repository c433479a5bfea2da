// The equaliser as a filter graph: a pre-gain stage and ten peaking filters
// at octave steps from 31 Hz to 16 kHz. Builds the arguments of PipeWire's
// filter-chain module and the control values for a set of band gains.
#pragma once

#include "audio/Properties.h"

#include <QString>
#include <array>
#include <utility>
#include <vector>

namespace audio {

using EqGains = std::array<int, kEqBandCount>;  // dB, -20..20

inline constexpr std::array<double, kEqBandCount> kEqFrequencies = {31,   62,   125,  250,  500,
                                                                    1000, 2000, 4000, 8000, 16000};
// One octave between neighbours: Q = sqrt(2).
inline constexpr double kEqQ = 1.41421356;

// The sink the equaliser adds and the stream that plays into the headset.
inline constexpr char kEqSinkName[] = "nuvaro_zr7_equaliser";
inline constexpr char kEqOutputName[] = "nuvaro_zr7_equaliser.output";

// Minus the largest boost (0 when no band boosts), so a boosted band cannot
// clip a full-scale signal.
double PreGainDb(const EqGains& gains);

// The control values for the gains, as "node:control" and value: the pre-gain
// as a linear factor, then each band's gain in dB (clamped to -20..20).
std::vector<std::pair<QString, double>> EqControls(const EqGains& gains);

// SPA-JSON arguments of the filter-chain module: the graph, the sink and the
// playback stream into `targetSink` (a node name).
QString EqModuleArguments(const EqGains& gains, const QString& targetSink,
                          const QString& description);

// A text quoted for SPA-JSON.
QString SpaJsonQuote(const QString& text);

}  // namespace audio
