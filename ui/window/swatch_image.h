#pragma once

#include <QImage>

#include "render/images.h"

// A swatch as Qt shows it: top row first. The renderer keeps swatches bottom row first.
QImage toQImage(const SwatchImage& swatch);
