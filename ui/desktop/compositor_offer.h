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

// What the Wayland compositor the toolkit will connect to offers, asked once on a connection
// of the program's own before the toolkit connects.
struct CompositorOffer {
    // Whether it tells each surface its exact scale, fractions included, and takes buffers of
    // any size for it (the fractional-scale and viewporter protocols).
    bool takesFractionalScales = false;
    std::vector<CompositorOutput> outputs;
    bool answered = false;
    // Whether it draws the title bars of the windows that ask it to (the decoration protocol).
    bool decoratesWindows = false;
};

// Nothing where the toolkit is told to use another platform, where no Wayland socket can be
// named, or where no compositor answers.
CompositorOffer askCompositor();

// The exact scale the compositor gives surfaces on the output named NAME, whose size in the
// compositor's units is UNITS: its pixels per unit, in the 120ths the compositor tells them in.
// None where it tells surfaces no fractional scales, where no output has that name (a lone
// output is the lone screen's), or where the two sides give different scales, as on an
// output turned on its side.
std::optional<double> outputScaleOf(const CompositorOffer& told, const QString& name, QSize units);
