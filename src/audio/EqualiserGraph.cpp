/*
 * Builds a filter-chain description in SPA JSON: a pregain mixer node followed by kEqBandCount
 * peaking biquad nodes linked in series, with the sink name, output name and target sink.
 * EqControls gives the same gains as control name and value pairs, pregain first and then one per
 * band; EqModuleArguments reads them back by that position.
 */
#include "audio/EqualiserGraph.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

QString BandNode(int band) {
    return QStringLiteral("eq_band_%1").arg(band + 1);
}

QString Number(double v) {
    return QString::number(v, 'g', 8);
}

}  // namespace

// The pregain cancels the largest boost so peaks cannot clip; cuts never raise it. Example: gains
// {3, -6, 5} give -5 dB; all cuts give 0.
double PreGainDb(const EqGains& gains) {
    int boost = 0;
    for (int g : gains)
        boost = std::max(boost, std::clamp(g, kEqMinGain, kEqMaxGain));
    return -double(boost);
}

std::vector<std::pair<QString, double>> EqControls(const EqGains& gains) {
    std::vector<std::pair<QString, double>> controls;
    // Decibels become a linear amplitude factor, e.g. -5 dB gives 10^(-0.25), about 0.562.
    controls.emplace_back(QStringLiteral("pregain:Gain 1"),
                          std::pow(10.0, PreGainDb(gains) / 20.0));
    for (int b = 0; b < kEqBandCount; ++b)
        controls.emplace_back(BandNode(b) + QStringLiteral(":Gain"),
                              double(std::clamp(gains[size_t(b)], kEqMinGain, kEqMaxGain)));
    return controls;
}

QString SpaJsonQuote(const QString& text) {
    QString out = QStringLiteral("\"");
    // Quotes and backslashes are escaped, and characters below 0x20 are dropped rather than
    // escaped.
    for (QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c.unicode() < 0x20)
            continue;  // node names carry no control characters
        out += c;
    }
    return out + QLatin1Char('"');
}

QString EqModuleArguments(const EqGains& gains, const QString& targetSink,
                          const QString& description) {
    const auto controls = EqControls(gains);
    QString nodes = QStringLiteral(
                        "{ type = builtin name = pregain label = mixer "
                        "control = { \"Gain 1\" = %1 } }\n")
                        .arg(Number(controls[0].second));
    QString links;
    for (int b = 0; b < kEqBandCount; ++b) {
        nodes += QStringLiteral(
                     "{ type = builtin name = %1 label = bq_peaking "
                     "control = { \"Freq\" = %2 \"Q\" = %3 \"Gain\" = %4 } }\n")
                     .arg(BandNode(b), Number(kEqFrequencies[size_t(b)]), Number(kEqQ),
                          Number(controls[size_t(b) + 1].second));
        // Band 0 takes the pregain output and each later band the previous band's output, so the
        // last band's output is the graph output.
        const QString from = b == 0 ? QStringLiteral("pregain:Out") : BandNode(b - 1) + ":Out";
        links += QStringLiteral("{ output = \"%1\" input = \"%2:In\" }\n").arg(from, BandNode(b));
    }
    // The capture side is the sink that applications see (kEqSinkName); the playback side feeds
    // targetSink and does not reconnect elsewhere when that sink goes away.
    return QStringLiteral(
               "{\n"
               "node.description = %1\n"
               "media.name = %1\n"
               "filter.graph = {\n"
               "nodes = [\n%2]\n"
               "links = [\n%3]\n"
               "inputs = [ \"pregain:In 1\" ]\n"
               "outputs = [ \"%4:Out\" ]\n"
               "}\n"
               "audio.channels = 2\n"
               "audio.position = [ FL FR ]\n"
               "capture.props = {\n"
               "node.name = %5\n"
               "media.class = Audio/Sink\n"
               "}\n"
               "playback.props = {\n"
               "node.name = %6\n"
               "node.passive = true\n"
               "target.object = %7\n"
               "node.dont-reconnect = true\n"
               "stream.dont-remix = true\n"
               "}\n"
               "}\n")
        .arg(SpaJsonQuote(description), nodes, links, BandNode(kEqBandCount - 1),
             SpaJsonQuote(QLatin1String(kEqSinkName)), SpaJsonQuote(QLatin1String(kEqOutputName)),
             SpaJsonQuote(targetSink));
}

}  // namespace audio
