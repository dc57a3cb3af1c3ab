#pragma once
// "WxH" on a program's command line: a picture's or a window's size.

#include <string>

// Two whole decimal numbers, each in [low, high], joined by 'x'; nothing
// else in the text. False (and the sizes unchanged) otherwise.
bool ParseSizeArgument(const std::string& text, int low, int high, int* width, int* height);
