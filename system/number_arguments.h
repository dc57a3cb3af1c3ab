#pragma once
// Whole numbers as a program's command line or a page's address gives them:
// decimal digits only (no sign, no spaces, nothing else), each in [low, high].
// Each parser leaves its outputs unchanged when it returns false.

#include <string>
#include <vector>

bool ParseWholeNumber(const std::string& text, int low, int high, int* value);

// Two numbers joined by `separator`: "640x480", "10:250".
bool ParseNumberPair(const std::string& text, char separator, int low, int high, int* first, int* second);

// "N,N,...": one number or more separated by commas, sorted ascending with
// repeats dropped.
bool ParseNumberList(const std::string& text, int low, int high, std::vector<int>* numbers);
