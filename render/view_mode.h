#pragma once

// Blend: cells drawn flat in their blend colours. Zx: the screen image pixel by pixel.
enum class ViewMode { Blend, Zx };
