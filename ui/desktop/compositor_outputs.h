#pragma once

#include <QSize>
#include <QString>
#include <optional>
#include <vector>

// A Wayland compositor's output as its own protocol describes it: its name and the size of
// its current mode in the output's pixels. The toolkit reports only the output's size in the
// compositor's units and its scale rounded up to a whole number.
struct CompositorOutput {
    QString name;
    QSize pixels;
};

// What the compositor the toolkit connected to tells of its outputs, asked on a connection of
// the program's own.
struct CompositorOutputs {
    // Whether it tells each surface its exact scale, fractions included, and takes buffers of
    // any size for it (the fractional-scale and viewporter protocols).
    bool takesFractionalScales = false;
    std::vector<CompositorOutput> outputs;
};

// Nothing where no compositor answers.
CompositorOutputs askCompositorOutputs();

// The exact scale the compositor gives surfaces on the output named NAME, whose size in the
// compositor's units is UNITS: its pixels per unit, in the 120ths the compositor tells them in.
// None where it tells surfaces no fractional scales, where no output has that name (a lone
// output is the lone screen's), or where the two sides give different scales, as on an
// output turned on its side.
std::optional<double> outputScaleOf(const CompositorOutputs& told, const QString& name, QSize units);
